#pragma once
// Sound as components: a clip is a named, synthesised sound shared by
// reference; a source plays it (looping music, or overlapping one-shots).
// The backend is the SDL mixer in play, a recorder in tests and silence when
// there is no audio device.
#include <memory>
#include <string>

#include "engine/audio/AudioIds.h"
#include "engine/runtime/Asset.h"
#include "engine/runtime/Component.h"

namespace engine {

class AudioBackend;  // the sound device's interface (audio/AudioBackend.h)

class AudioClip final : public Asset {
public:
    static constexpr const char* kAssetKind = "clip";
    const char* AssetKind() const override { return kAssetKind; }
    // What to synthesise: a kind of AudioSynth ("coin", "tap", "music", ...).
    std::string synth = "click";
    // The backend's id, loaded on first play.
    AudioClipId BackendId();

private:
    AudioClipId id_ = kNoAudioClip;
    const AudioBackend* loadedInto_ = nullptr;
};

class Audio {
public:
    static AudioBackend& Backend();
    // Installs the backend (not owned; must outlive its use). Null restores silence.
    static void Install(AudioBackend* backend);
};

class AudioSource final : public Behaviour {
    PARK_COMPONENT(AudioSource, Behaviour)

public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;
    bool mute = false;
    bool playOnAwake = false;
    static void RegisterFields(TypeBuilder<AudioSource>& t);

    void Play();
    void Stop();
    // Plays a clip once over whatever plays already, at volume x volumeScale.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    bool IsPlaying() const;
    void SetMute(bool value);
    void SetVolume(float value);

    void OnEnable() override;
    void OnDisable() override;

private:
    AudioVoiceId voice_ = kNoAudioVoice;
};

}  // namespace engine
