#pragma once
// Picks the sound backend at start: the SDL mixer when a device opens, the
// silent backend otherwise. Missing sound never stops the game; the reason
// is told once per run on the given log, however often this is called.
#include <iosfwd>
#include <memory>

#include "audio/AudioBackend.h"

namespace engine {

std::unique_ptr<AudioBackend> OpenAudioDeviceOrSilence(std::ostream& log);

}  // namespace engine
