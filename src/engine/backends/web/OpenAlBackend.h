#pragma once
// Sound in the browser through emscripten's OpenAL (which plays on the
// page's Web Audio context): one OpenAL source per voice, one buffer per
// clip. A voice id carries its slot and a generation, so an id whose voice
// has ended or been reused reads as stale.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioBackend.h"
#include "engine/runtime/Result.h"

namespace engine {

class OpenAlBackend final : public AudioBackend {
public:
    static constexpr int kVoiceCount = 32;  // music plus a burst of coin one-shots

    // A backend on the browser's sound device, or why there is none.
    static Result<std::unique_ptr<OpenAlBackend>> Open();
    ~OpenAlBackend() override;
    OpenAlBackend(const OpenAlBackend&) = delete;
    OpenAlBackend& operator=(const OpenAlBackend&) = delete;

    [[nodiscard]] std::string_view Name() const override { return "openal"; }
    AudioClipId LoadClip(const PcmClip& clip, std::string_view name) override;
    AudioVoiceId Play(AudioClipId clip, float volume, bool loop) override;
    AudioVoiceId PlayOneShot(AudioClipId clip, float volumeScale, float sourceVolume = 1.0f) override;
    void Stop(AudioVoiceId voice) override;
    void SetVolume(AudioVoiceId voice, float volume) override;
    void SetMute(AudioVoiceId voice, bool mute) override;
    [[nodiscard]] bool IsPlaying(AudioVoiceId voice) const override;
    void SetMasterMute(bool mute) override;
    [[nodiscard]] bool IsMasterMuted() const override { return masterMuted_; }

private:
    OpenAlBackend() = default;
    struct Voice {
        unsigned source = 0;
        std::uint32_t generation = 0;
        float volume = 1.0f;
        bool muted = false;
    };
    // The slot of a live voice id, -1 when stale or unknown.
    [[nodiscard]] int SlotOf(AudioVoiceId voice) const;
    void ApplyGain(const Voice& v) const;

    void* device_ = nullptr;   // ALCdevice
    void* context_ = nullptr;  // ALCcontext
    std::vector<unsigned> buffers_;
    std::vector<Voice> voices_;
    bool masterMuted_ = false;
};

}  // namespace engine
