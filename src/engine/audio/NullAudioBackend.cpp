#include "audio/NullAudioBackend.h"

namespace engine {

AudioClipId NullAudioBackend::LoadClip(const PcmClip& clip, std::string_view) {
    return clip.IsValid() ? clipCount++ : kNoAudioClip;
}

AudioVoiceId NullAudioBackend::Play(AudioClipId clip, float, bool) {
    return clip >= 0 && clip < clipCount ? nextVoice++ : kNoAudioVoice;
}

AudioVoiceId NullAudioBackend::PlayOneShot(AudioClipId clip, float, float) {
    return clip >= 0 && clip < clipCount ? nextVoice++ : kNoAudioVoice;
}

}  // namespace engine
