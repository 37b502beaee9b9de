#pragma once
// The sound device's names for what it holds: a clip loaded into it and a
// voice playing one. An id the device never gave (or no longer knows) is
// safe to pass back: the device ignores it.
#include <cstdint>

namespace engine {

using AudioClipId = std::int32_t;
using AudioVoiceId = std::int32_t;
inline constexpr AudioClipId kNoAudioClip = -1;
inline constexpr AudioVoiceId kNoAudioVoice = -1;

}  // namespace engine
