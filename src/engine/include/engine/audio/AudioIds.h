#pragma once
// The sound device's names for what it holds: a clip loaded into it and a
// voice playing one. An id the device never gave (or no longer knows) is
// safe to pass back: the device ignores it. A clip id is not a voice id.
#include <cstdint>

#include "engine/runtime/StrongId.h"

namespace engine {

using AudioClipId = StrongId<struct AudioClipIdTag, std::int32_t>;
using AudioVoiceId = StrongId<struct AudioVoiceIdTag, std::int32_t>;
inline constexpr AudioClipId kNoAudioClip{-1};
inline constexpr AudioVoiceId kNoAudioVoice{-1};

}  // namespace engine
