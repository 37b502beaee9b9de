#pragma once
// What the game's sound sources need from a sound device: clips loaded from
// memory, voices that play a clip (optionally looping) at a volume, one-shots
// that overlap freely, per-voice volume and mute, and a master mute used
// while the window has lost focus. Volumes are linear gains in [0, 1];
// larger or smaller values are clamped.
#include <cstdint>
#include <string_view>

#include "audio/PcmClip.h"
#include "engine/audio/AudioIds.h"

namespace engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    [[nodiscard]] virtual std::string_view Name() const = 0;
    // False for a backend that never sounds (silence, a recorder): it is
    // handed clips of one silent frame instead of the synthesised sound.
    [[nodiscard]] virtual bool PlaysSamples() const { return true; }

    // Copies the samples. Returns kNoAudioClip for a clip that is not valid
    // or that the device cannot take.
    virtual AudioClipId LoadClip(const PcmClip& clip, std::string_view name) = 0;

    // Plays the clip from its start on a new voice. Returns kNoAudioVoice for
    // an unknown clip or when every voice is busy.
    virtual AudioVoiceId Play(AudioClipId clip, float volume, bool loop) = 0;

    // Fire-and-forget: plays once at sourceVolume × volumeScale without
    // cutting earlier one-shots. The voice is returned so a source can stop
    // or mute what it started; it ends by itself.
    virtual AudioVoiceId PlayOneShot(AudioClipId clip, float volumeScale, float sourceVolume = 1.0f) = 0;

    // Voice calls on a voice that has ended (or never was) do nothing.
    virtual void Stop(AudioVoiceId voice) = 0;
    virtual void SetVolume(AudioVoiceId voice, float volume) = 0;
    virtual void SetMute(AudioVoiceId voice, bool mute) = 0;
    [[nodiscard]] virtual bool IsPlaying(AudioVoiceId voice) const = 0;

    // Silences every voice, present and future, without stopping them.
    virtual void SetMasterMute(bool mute) = 0;
    [[nodiscard]] virtual bool IsMasterMuted() const = 0;
};

}  // namespace engine
