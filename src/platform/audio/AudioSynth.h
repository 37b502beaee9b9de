#pragma once
// The game's sounds, made from code at start so that no audio file ships:
// a coin blip, a build chord, a click and a short cheerful music loop.
// Every clip is 44.1 kHz 16-bit and the same on every run; peaks stay well
// below full scale so mixing a few at once does not clip.
#include "platform/audio/PcmClip.h"

namespace engine {

class AudioSynth {
public:
    static constexpr int kSampleRate = PcmClip::kDefaultSampleRate;

    // Bright two-tone blip (B5 then E6), mono.
    static constexpr double kCoinSeconds = 0.35;
    // Rising C major arpeggio over a noise whoosh, mono.
    static constexpr double kBuildSeconds = 0.8;
    // Short tick for buttons, mono.
    static constexpr double kClickSeconds = 0.03;
    // Four bars of 4/4 at 120 beats per minute (C, G, Am, F), stereo; it
    // loops seamlessly because every note has died away at the loop's end.
    static constexpr int kMusicBeatsPerMinute = 120;
    static constexpr int kMusicBars = 4;
    static constexpr int kMusicBeatsPerBar = 4;

    static PcmClip Coin();
    static PcmClip Build();
    static PcmClip Click();
    static PcmClip MusicLoop();

    // Frames of a clip of the given length at kSampleRate.
    static int FramesFor(double seconds);
    static int MusicFrames();
};

}  // namespace engine
