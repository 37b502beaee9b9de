/*
 * Opens the SDL mixer as the sound output and falls back to a silent backend when that fails,
 * logging the reason only once per process.
 */
#include "audio/AudioDevice.h"

#include <atomic>
#include <ostream>

#include "audio/NullAudioBackend.h"
#include "backends/desktop/SdlMixerBackend.h"

namespace engine {

namespace {
std::atomic<bool> silenceTold{false};
}

std::unique_ptr<AudioBackend> OpenAudioDeviceOrSilence(std::ostream& log) {
    auto opened = SdlMixerBackend::Open();
    if (opened) return std::move(opened).Value();
    if (!silenceTold.exchange(true)) log << opened.Error() << "; playing without sound\n";
    return std::make_unique<NullAudioBackend>();
}

}  // namespace engine
