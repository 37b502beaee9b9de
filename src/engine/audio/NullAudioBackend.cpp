/*
 * Hands out clip and voice ids from two rising counters and makes no sound.
 */
#include "audio/NullAudioBackend.h"

namespace engine {

AudioClipId NullAudioBackend::LoadClip(const PcmClip& clip, std::string_view) {
    return clip.IsValid() ? AudioClipId(clipCount++) : kNoAudioClip;
}

AudioVoiceId NullAudioBackend::Play(AudioClipId clip, float, bool) {
    // After two valid loads, clips 0 and 1 get a voice; clip 2 gets kNoAudioVoice.
    return clip.Value() >= 0 && clip.Value() < clipCount ? AudioVoiceId(nextVoice++) : kNoAudioVoice;
}

AudioVoiceId NullAudioBackend::PlayOneShot(AudioClipId clip, float, float) {
    return clip.Value() >= 0 && clip.Value() < clipCount ? AudioVoiceId(nextVoice++) : kNoAudioVoice;
}

}  // namespace engine
