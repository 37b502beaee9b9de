/*
 * Keeps a log of the audio calls made to it, so that they can be counted and looked up afterwards.
 * Loading a clip appends its name, and playing one appends a voice; the position in each list is
 * the id handed back. Later calls use the voice id to find the clip again, so their log entries
 * name both. Requests with unknown ids are logged too, but change no voice.
 */
#include "audio/RecordingAudioBackend.h"

#include <algorithm>

namespace engine {

bool RecordingAudioBackend::KnownClip(AudioClipId clip) const {
    return clip.Value() >= 0 && static_cast<std::size_t>(clip.Value()) < clipNames.size();
}

bool RecordingAudioBackend::KnownVoice(AudioVoiceId voice) const {
    return voice.Value() >= 0 && static_cast<std::size_t>(voice.Value()) < voices.size();
}

AudioClipId RecordingAudioBackend::LoadClip(const PcmClip& clip, std::string_view name) {
    AudioCall call{.kind = AudioCallKind::LoadClip};
    if (clip.IsValid()) {
        // The id is the size before the append: the third valid clip gets id 2. An invalid clip
        // takes no id, so names and ids stay in step.
        call.clip = AudioClipId(static_cast<std::int32_t>(clipNames.size()));
        clipNames.emplace_back(name);
    }
    calls.push_back(call);
    return call.clip;
}

AudioVoiceId RecordingAudioBackend::Play(AudioClipId clip, float volume, bool loop) {
    AudioCall call{.kind = AudioCallKind::Play, .clip = clip, .volume = volume, .loop = loop};
    if (KnownClip(clip)) {
        call.voice = AudioVoiceId(static_cast<std::int32_t>(voices.size()));
        voices.push_back({clip, true});
    }
    calls.push_back(call);
    return call.voice;
}

AudioVoiceId RecordingAudioBackend::PlayOneShot(AudioClipId clip, float volumeScale, float sourceVolume) {
    AudioCall call{
        .kind = AudioCallKind::PlayOneShot, .clip = clip, .volume = sourceVolume, .volumeScale = volumeScale};
    if (KnownClip(clip)) {
        call.voice = AudioVoiceId(static_cast<std::int32_t>(voices.size()));
        // A one-shot counts as playing until Stop is called, since no time passes here.
        voices.push_back({clip, true});
    }
    calls.push_back(call);
    return call.voice;
}

void RecordingAudioBackend::Stop(AudioVoiceId voice) {
    calls.push_back({.kind = AudioCallKind::Stop, .clip = ClipOf(voice), .voice = voice});
    // The entry stays in the list, because removing it would shift the ids of later voices.
    if (KnownVoice(voice)) voices[static_cast<std::size_t>(voice.Value())].playing = false;
}

void RecordingAudioBackend::SetVolume(AudioVoiceId voice, float volume) {
    calls.push_back(
        {.kind = AudioCallKind::SetVolume, .clip = ClipOf(voice), .voice = voice, .volume = volume});
}

void RecordingAudioBackend::SetMute(AudioVoiceId voice, bool mute) {
    calls.push_back({.kind = AudioCallKind::SetMute, .clip = ClipOf(voice), .voice = voice, .mute = mute});
}

bool RecordingAudioBackend::IsPlaying(AudioVoiceId voice) const {
    return KnownVoice(voice) && voices[static_cast<std::size_t>(voice.Value())].playing;
}

void RecordingAudioBackend::SetMasterMute(bool mute) {
    masterMuted = mute;
    calls.push_back({.kind = AudioCallKind::SetMasterMute, .mute = mute});
}

std::size_t RecordingAudioBackend::CountOf(AudioCallKind kind, AudioClipId clip) const {
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const AudioCall& call) {
        // Passing kNoAudioClip counts calls of this kind for any clip.
        return call.kind == kind && (clip == kNoAudioClip || call.clip == clip);
    }));
}

AudioClipId RecordingAudioBackend::ClipNamed(std::string_view name) const {
    // If two clips share a name, the first one loaded is found.
    const auto found = std::find(clipNames.begin(), clipNames.end(), name);
    return found == clipNames.end() ? kNoAudioClip
                                    : AudioClipId(static_cast<std::int32_t>(found - clipNames.begin()));
}

const std::string& RecordingAudioBackend::ClipName(AudioClipId clip) const {
    // Static, so the reference returned for an unknown clip stays valid after the call.
    static const std::string kUnknown;
    return KnownClip(clip) ? clipNames[static_cast<std::size_t>(clip.Value())] : kUnknown;
}

AudioClipId RecordingAudioBackend::ClipOf(AudioVoiceId voice) const {
    return KnownVoice(voice) ? voices[static_cast<std::size_t>(voice.Value())].clip : kNoAudioClip;
}

}  // namespace engine
