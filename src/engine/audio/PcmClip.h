#pragma once
// Uncompressed sound in memory: signed 16-bit samples, frames interleaved
// (left, right for stereo). Every clip of the game is made at start by
// AudioSynth, so nothing here reads files.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

struct PcmClip {
    static constexpr int kDefaultSampleRate = 44100;  // frames per second

    std::vector<std::int16_t> samples;
    int channels = 1;  // 1 mono, 2 stereo
    int sampleRate = kDefaultSampleRate;

    [[nodiscard]] std::size_t FrameCount() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    [[nodiscard]] double Seconds() const {
        return sampleRate > 0 ? static_cast<double>(FrameCount()) / sampleRate : 0.0;
    }
    // A clip a device can play: one or two channels, whole frames, some sound.
    [[nodiscard]] bool IsValid() const {
        return (channels == 1 || channels == 2) && sampleRate > 0 && !samples.empty() &&
               samples.size() % static_cast<std::size_t>(channels) == 0;
    }
};

}  // namespace engine
