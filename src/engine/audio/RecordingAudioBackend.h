#pragma once
// Backend for tests of the game's sound rules: plays nothing and keeps every
// call in order, so a test can say "the coin clip was played once at 0.25"
// or "the music was stopped". A voice counts as playing from its start until
// it is stopped (no time passes inside the recorder).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "audio/AudioBackend.h"

namespace engine {

enum class AudioCallKind { LoadClip, Play, PlayOneShot, Stop, SetVolume, SetMute, SetMasterMute };

struct AudioCall {
    AudioCallKind kind = AudioCallKind::Play;
    AudioClipId clip = kNoAudioClip;     // LoadClip, Play, PlayOneShot
    AudioVoiceId voice = kNoAudioVoice;  // the voice started or addressed
    float volume = 1.0f;                 // Play, SetVolume; the source volume of a one-shot
    float volumeScale = 1.0f;            // PlayOneShot
    bool loop = false;                   // Play
    bool mute = false;                   // SetMute, SetMasterMute
};

class RecordingAudioBackend final : public AudioBackend {
public:
    [[nodiscard]] bool PlaysSamples() const override { return false; }
    [[nodiscard]] std::string_view Name() const override { return "recording"; }
    AudioClipId LoadClip(const PcmClip& clip, std::string_view name) override;
    AudioVoiceId Play(AudioClipId clip, float volume, bool loop) override;
    AudioVoiceId PlayOneShot(AudioClipId clip, float volumeScale, float sourceVolume = 1.0f) override;
    void Stop(AudioVoiceId voice) override;
    void SetVolume(AudioVoiceId voice, float volume) override;
    void SetMute(AudioVoiceId voice, bool mute) override;
    [[nodiscard]] bool IsPlaying(AudioVoiceId voice) const override;
    void SetMasterMute(bool mute) override;
    [[nodiscard]] bool IsMasterMuted() const override { return masterMuted; }

    [[nodiscard]] const std::vector<AudioCall>& Calls() const { return calls; }
    // Calls of one kind, optionally only those on one clip.
    [[nodiscard]] std::size_t CountOf(AudioCallKind kind, AudioClipId clip = kNoAudioClip) const;
    // The clip id of a loaded clip's name, kNoAudioClip if none has it.
    [[nodiscard]] AudioClipId ClipNamed(std::string_view name) const;
    [[nodiscard]] const std::string& ClipName(AudioClipId clip) const;
    // The clip a voice was started with, kNoAudioClip for an unknown voice.
    [[nodiscard]] AudioClipId ClipOf(AudioVoiceId voice) const;
    // Forgets the calls (clips and voices stay).
    void ClearCalls() { calls.clear(); }

private:
    [[nodiscard]] bool KnownClip(AudioClipId clip) const;
    [[nodiscard]] bool KnownVoice(AudioVoiceId voice) const;
    struct Voice {
        AudioClipId clip;
        bool playing;
    };
    std::vector<AudioCall> calls;
    std::vector<std::string> clipNames;
    std::vector<Voice> voices;  // indexed by voice id
    bool masterMuted = false;
};

}  // namespace engine
