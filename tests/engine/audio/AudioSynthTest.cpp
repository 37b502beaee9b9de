#include "audio/AudioSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace engine {
namespace {

struct ClipCase {
    std::string name;
    std::function<PcmClip()> make;
    int channels;
    int frames;
};

double Rms(const PcmClip& clip) {
    double sum = 0.0;
    for (std::int16_t s : clip.samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(clip.samples.size()));
}

TEST(AudioSynthTest, ClipsAreAudibleUnclippedDeterministicAndOfTheirLength) {
    const ClipCase cases[] = {
        {"coin", AudioSynth::Coin, 1, AudioSynth::FramesFor(AudioSynth::kCoinSeconds)},
        {"build", AudioSynth::Build, 1, AudioSynth::FramesFor(AudioSynth::kBuildSeconds)},
        {"click", AudioSynth::Click, 1, AudioSynth::FramesFor(AudioSynth::kClickSeconds)},
        {"tap", AudioSynth::Tap, 1, AudioSynth::FramesFor(AudioSynth::kTapSeconds)},
        {"hire", AudioSynth::Hire, 1, AudioSynth::FramesFor(AudioSynth::kHireSeconds)},
        {"unlock", AudioSynth::Unlock, 1, AudioSynth::FramesFor(AudioSynth::kUnlockSeconds)},
        {"upgrade", AudioSynth::Upgrade, 1, AudioSynth::FramesFor(AudioSynth::kUpgradeSeconds)},
        {"refused", AudioSynth::Refused, 1, AudioSynth::FramesFor(AudioSynth::kRefusedSeconds)},
        // Six sections of four bars of four beats at 120 per minute: 48 seconds.
        {"music", AudioSynth::Music, 2, 48 * 44100},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PcmClip clip = c.make();
        EXPECT_TRUE(clip.IsValid());
        EXPECT_EQ(clip.sampleRate, 44100);
        EXPECT_EQ(clip.channels, c.channels);
        EXPECT_EQ(static_cast<int>(clip.FrameCount()), c.frames);
        int peak = 0;
        for (std::int16_t s : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000);   // clearly audible
        EXPECT_LT(peak, 32000);  // headroom: never at full scale
        EXPECT_GT(Rms(clip), 600.0);
        EXPECT_EQ(clip.samples, c.make().samples);
    }
}

TEST(AudioSynthTest, OneShotsStartAndEndAtSilence) {
    for (const PcmClip& clip :
         {AudioSynth::Coin(), AudioSynth::Build(), AudioSynth::Click(), AudioSynth::Tap(), AudioSynth::Hire(),
          AudioSynth::Unlock(), AudioSynth::Upgrade(), AudioSynth::Refused()}) {
        EXPECT_LT(std::abs(clip.samples.front()), 200);
        EXPECT_LT(std::abs(clip.samples.back()), 200);
    }
}

TEST(AudioSynthTest, MusicLoopJoinsWithoutClick) {
    const PcmClip music = AudioSynth::Music();
    const std::size_t frames = music.FrameCount();
    // The step across the loop point must be no larger than an ordinary
    // step inside the music, and small in absolute terms.
    int largestInnerStep = 0;
    for (std::size_t i = 2; i < music.samples.size(); ++i) {
        largestInnerStep = std::max(largestInnerStep, std::abs(music.samples[i] - music.samples[i - 2]));
    }
    for (int channel = 0; channel < 2; ++channel) {
        const int last = music.samples[(frames - 1) * 2 + channel];
        const int first = music.samples[channel];
        EXPECT_LT(std::abs(last - first), 100) << "channel " << channel;
        EXPECT_LE(std::abs(last - first), largestInnerStep);
    }
}

// Longer than one tune: of the music's 8-second sections, five differ from
// every other (the chorus comes twice), and none is silent.
TEST(AudioSynthTest, MusicVariesOverItsSections) {
    const PcmClip music = AudioSynth::Music();
    const std::size_t section = music.samples.size() / AudioSynth::kMusicSections;
    std::vector<std::vector<std::int16_t>> distinct;
    for (int s = 0; s < AudioSynth::kMusicSections; ++s) {
        std::vector<std::int16_t> part(
            music.samples.begin() + static_cast<std::ptrdiff_t>(s * section),
            music.samples.begin() + static_cast<std::ptrdiff_t>((s + 1) * section));
        EXPECT_GT(*std::max_element(part.begin(), part.end()), 4000) << "section " << s;
        if (std::find(distinct.begin(), distinct.end(), part) == distinct.end()) distinct.push_back(part);
    }
    EXPECT_EQ(distinct.size(), 5u);
}

// Scene data names clips by kind: each kind the list (and so the loader's
// message) names is made, and a kind there is none of is refused.
TEST(AudioSynthTest, EveryKindTheListNamesIsMade) {
    std::string list(AudioSynth::KindList());
    for (std::size_t at; (at = list.find(" or ")) != std::string::npos;) list.replace(at, 4, ", ");
    int kinds = 0;
    for (std::size_t from = 0; from <= list.size();) {
        const std::size_t end = std::min(list.find(", ", from), list.size());
        const std::string kind = list.substr(from, end - from);
        PcmClip clip;
        EXPECT_TRUE(AudioSynth::IsKind(kind)) << kind;
        EXPECT_TRUE(AudioSynth::Make(kind, clip) && clip.IsValid()) << kind;
        ++kinds;
        from = end + 2;
    }
    EXPECT_EQ(kinds, 9);
    PcmClip none;
    EXPECT_FALSE(AudioSynth::IsKind("fanfare"));
    EXPECT_FALSE(AudioSynth::Make("fanfare", none));
}

}  // namespace
}  // namespace engine
