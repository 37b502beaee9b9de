/*
 * Plays clips through the installed sound backend, or through a silent one when none is installed.
 * A source tracks one voice, started by Play and stopped by Stop or on disable; mute and volume
 * changes are stored and also passed to that voice. Clips are made and loaded when first played.
 */
#include "engine/audio/AudioSource.h"

#include "audio/AudioBackend.h"
#include "audio/AudioSynth.h"
#include "audio/NullAudioBackend.h"
#include "engine/runtime/Log.h"

namespace engine {

PARK_REGISTER_COMPONENT(AudioSource);

namespace {
struct AudioState {
    NullAudioBackend silence;
    AudioBackend* installed = nullptr;
};
AudioState& State() {
    static AudioState s;
    return s;
}
}  // namespace

AudioBackend& Audio::Backend() {
    AudioState& s = State();
    return s.installed ? *s.installed : s.silence;
}

// The pointer is not owned: the backend must outlive its use here, and null brings the silent one
// back.
void Audio::Install(AudioBackend* backend) {
    State().installed = backend;
}

AudioClipId AudioClip::BackendId() {
    AudioBackend& b = Audio::Backend();
    // An id belongs to the backend that gave it, so a change of backend loads the clip again. A
    // failed load is retried on the next call.
    if (id_ == kNoAudioClip || loadedInto_ != &b) {
        // A backend that plays nothing (silence, the tests' recorder) is
        // handed one frame of silence: the music alone is milliseconds of
        // synthesis that nobody would hear.
        PcmClip pcm;
        if (!b.PlaysSamples()) {
            pcm.samples.assign(1, 0);
        } else if (!AudioSynth::Make(synth, pcm)) {
            Log::Error("audio: no sound '" + synth + "' to make for clip '" + name + "'");
        }
        id_ = b.LoadClip(pcm, name);
        loadedInto_ = &b;
    }
    return id_;
}

void AudioSource::RegisterFields(TypeBuilder<AudioSource>& t) {
    PARK_FIELD(t, clip);
    PARK_FIELD(t, loop);
    PARK_FIELD(t, volume).Range(0.0, 1.0);
    PARK_FIELD(t, mute);
    PARK_FIELD(t, playOnAwake);
}

void AudioSource::Play() {
    if (!clip) return;
    AudioBackend& b = Audio::Backend();
    // Without this the old voice would play on with its id lost, and a looping one could no longer
    // be stopped.
    if (voice_ != kNoAudioVoice) b.Stop(voice_);
    voice_ = b.Play(clip->BackendId(), volume, loop);
    if (mute && voice_ != kNoAudioVoice) b.SetMute(voice_, true);
}

void AudioSource::Stop() {
    if (voice_ != kNoAudioVoice) Audio::Backend().Stop(voice_);
    voice_ = kNoAudioVoice;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    // A muted source skips one-shots entirely, whereas Play starts a muted voice that can be
    // unmuted midway.
    if (!oneShot || mute) return;
    Audio::Backend().PlayOneShot(oneShot->BackendId(), volumeScale, volume);
}

bool AudioSource::IsPlaying() const {
    return voice_ != kNoAudioVoice && Audio::Backend().IsPlaying(voice_);
}

void AudioSource::SetMute(bool value) {
    mute = value;
    if (voice_ != kNoAudioVoice) Audio::Backend().SetMute(voice_, value);
}

void AudioSource::SetVolume(float value) {
    volume = value;
    if (voice_ != kNoAudioVoice) Audio::Backend().SetVolume(voice_, value);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

}  // namespace engine
