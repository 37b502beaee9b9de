/*
 * Checks properties of the synthesised clips instead of comparing them with stored sound data:
 * format, length, loudness, repeatability, quiet edges and a smooth loop point. Samples are signed
 * 16-bit and interleaved by channel, which the index arithmetic in the loop test relies on.
 */
#include "platform/audio/AudioSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

namespace engine {
namespace {

struct ClipCase {
    std::string name;
    std::function<PcmClip()> make;
    int channels;
    int frames;
};

// Root mean square, a measure of average loudness that a single loud peak can't satisfy alone.
// Samples 3 and -4 give sqrt((9 + 16) / 2), about 3.54. The clip must not be empty, or the
// division is zero by zero.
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
        // Four bars of four beats at 120 per minute: 8 seconds.
        {"music", AudioSynth::MusicLoop, 2, 8 * 44100},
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
        // Synthesises the clip a second time; any unseeded randomness or state kept between calls
        // would make the samples differ.
        EXPECT_EQ(clip.samples, c.make().samples);
    }
}

// A one-shot that began or ended far from zero would be heard as a click, so both edge samples
// stay within 200 of it.
TEST(AudioSynthTest, OneShotsStartAndEndAtSilence) {
    for (const PcmClip& clip : {AudioSynth::Coin(), AudioSynth::Build(), AudioSynth::Click()}) {
        EXPECT_LT(std::abs(clip.samples.front()), 200);
        EXPECT_LT(std::abs(clip.samples.back()), 200);
    }
}

TEST(AudioSynthTest, MusicLoopJoinsWithoutClick) {
    const PcmClip music = AudioSynth::MusicLoop();
    const std::size_t frames = music.FrameCount();
    // The step across the loop point must be no larger than an ordinary
    // step inside the music, and small in absolute terms.
    int largestInnerStep = 0;
    for (std::size_t i = 2; i < music.samples.size(); ++i) {
        // In interleaved stereo the previous sample of the same channel is two places back, hence
        // the start at 2.
        largestInnerStep = std::max(largestInnerStep, std::abs(music.samples[i] - music.samples[i - 2]));
    }
    for (int channel = 0; channel < 2; ++channel) {
        // With 352800 frames, the last right-hand sample is at 352799 * 2 + 1 = 705599. It is
        // compared with the sample that follows it when the loop restarts.
        const int last = music.samples[(frames - 1) * 2 + channel];
        const int first = music.samples[channel];
        EXPECT_LT(std::abs(last - first), 100) << "channel " << channel;
        EXPECT_LE(std::abs(last - first), largestInnerStep);
    }
}

}  // namespace
}  // namespace engine
