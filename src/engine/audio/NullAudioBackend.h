#pragma once
// Silent backend for headless runs and machines without a sound device.
// Clips and voices get ids so callers behave as with a device; nothing plays.
#include "audio/AudioBackend.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
public:
    [[nodiscard]] bool PlaysSamples() const override { return false; }
    [[nodiscard]] std::string_view Name() const override { return "null"; }
    AudioClipId LoadClip(const PcmClip& clip, std::string_view name) override;
    AudioVoiceId Play(AudioClipId clip, float volume, bool loop) override;
    AudioVoiceId PlayOneShot(AudioClipId clip, float volumeScale, float sourceVolume = 1.0f) override;
    void Stop(AudioVoiceId) override {}
    void SetVolume(AudioVoiceId, float) override {}
    void SetMute(AudioVoiceId, bool) override {}
    [[nodiscard]] bool IsPlaying(AudioVoiceId) const override { return false; }
    void SetMasterMute(bool mute) override { masterMuted = mute; }
    [[nodiscard]] bool IsMasterMuted() const override { return masterMuted; }

private:
    std::int32_t clipCount = 0;
    std::int32_t nextVoice = 0;
    bool masterMuted = false;
};

}  // namespace engine
