#pragma once
// Sound through SDL2_mixer: one voice per mixer channel, clips converted once
// to the device's format when loaded. Only one can be open at a time (the
// mixer drives a single device per process).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioBackend.h"
#include "engine/runtime/Result.h"

namespace engine {

class SdlMixerBackend final : public AudioBackend {
public:
    static constexpr int kDefaultVoiceCount = 32;  // enough for music plus a burst of coin one-shots

    // Either a backend or the reason there is none (no device, no driver,
    // already open).
    static Result<std::unique_ptr<SdlMixerBackend>> Open(int voiceCount = kDefaultVoiceCount);

    ~SdlMixerBackend() override;
    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    [[nodiscard]] std::string_view Name() const override { return "sdl_mixer"; }
    AudioClipId LoadClip(const PcmClip& clip, std::string_view name) override;
    AudioVoiceId Play(AudioClipId clip, float volume, bool loop) override;
    AudioVoiceId PlayOneShot(AudioClipId clip, float volumeScale, float sourceVolume = 1.0f) override;
    void Stop(AudioVoiceId voice) override;
    void SetVolume(AudioVoiceId voice, float volume) override;
    void SetMute(AudioVoiceId voice, bool mute) override;
    [[nodiscard]] bool IsPlaying(AudioVoiceId voice) const override;
    void SetMasterMute(bool mute) override;
    [[nodiscard]] bool IsMasterMuted() const override { return masterMuted; }

private:
    SdlMixerBackend() = default;

    struct Clip {
        void* chunk = nullptr;           // the mixer's chunk; it points into data
        std::vector<std::uint8_t> data;  // converted to the device format, owned here
    };
    struct Voice {
        std::uint32_t generation = 0;  // bumps on every start so old ids go stale
        float volume = 1.0f;
        bool muted = false;
    };

    // The mixer channel of a live voice id, -1 if the id is stale or unknown.
    [[nodiscard]] int ChannelOf(AudioVoiceId voice) const;
    AudioVoiceId Start(AudioClipId clip, float volume, bool loop);
    void ApplyVolume(int channel) const;

    std::vector<Clip> clips;
    std::vector<Voice> voices;  // one per mixer channel
    int deviceFrequency = 0;
    int deviceChannels = 0;
    std::uint16_t deviceFormat = 0;
    bool masterMuted = false;
};

}  // namespace engine
