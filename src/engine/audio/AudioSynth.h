#pragma once
// The game's sounds, made from code at start so that no audio file ships:
// the coin, the ride built, a click, the interface tap, a manager hired, the
// second area unlocked, an upgrade bought, a zone refused, and the music.
// Every clip is 44.1 kHz 16-bit and the same on every run; peaks stay well
// below full scale so mixing a few at once does not clip.
#include <string_view>

#include "audio/PcmClip.h"

namespace engine {

class AudioSynth {
public:
    static constexpr int kSampleRate = PcmClip::kDefaultSampleRate;

    // Bright two-tone blip (B5 then E6), mono.
    static constexpr double kCoinSeconds = 0.35;
    // Rising C major arpeggio over a noise whoosh, mono.
    static constexpr double kBuildSeconds = 0.8;
    // Short tick, mono.
    static constexpr double kClickSeconds = 0.03;
    // Soft pop for a button pressed, mono.
    static constexpr double kTapSeconds = 0.07;
    // Two-note call into a held major chord, mono.
    static constexpr double kHireSeconds = 0.95;
    // Fast rising arpeggio into a ringing chord over a cymbal swell, mono.
    static constexpr double kUnlockSeconds = 1.6;
    // Three bell notes climbing over a short shimmer, mono.
    static constexpr double kUpgradeSeconds = 0.75;
    // Two low, hollow notes falling: "not yet", mono.
    static constexpr double kRefusedSeconds = 0.36;

    // The music: sections of four bars of 4/4 at 120 beats per minute
    // (8 s each), stereo, in an order that comes round after kMusicSections:
    // the tune (C G Am F), a livelier chorus, the tune again with bells, a
    // calm bridge (Am Em F G), a build-up (F G Em Am) and the chorus. It
    // loops seamlessly because every note has died away at the end of its
    // section. A section used twice is synthesised once.
    static constexpr int kMusicBeatsPerMinute = 120;
    static constexpr int kMusicBeatsPerBar = 4;
    static constexpr int kMusicBarsPerSection = 4;
    static constexpr int kMusicSections = 6;

    static PcmClip Coin();
    static PcmClip Build();
    static PcmClip Click();
    static PcmClip Tap();
    static PcmClip Hire();
    static PcmClip Unlock();
    static PcmClip Upgrade();
    static PcmClip Refused();
    static PcmClip Music();

    // The clip of a kind as scene data names it ("coin", "tap", "music", ...).
    // False for a kind there is none of.
    static bool Make(std::string_view kind, PcmClip& out);
    static bool IsKind(std::string_view kind);
    // The kinds, for messages: "coin, build, ..., refused or music".
    static std::string_view KindList();

    // Frames of a clip of the given length at kSampleRate.
    static int FramesFor(double seconds);
    static int MusicFrames();
};

}  // namespace engine
