/*
 * Opens the SDL mixer backend and falls back to a null one, so the caller gets a backend either
 * way.
 */
#include "platform/audio/AudioDevice.h"

#include <atomic>
#include <ostream>

#include "platform/audio/NullAudioBackend.h"
#include "platform/audio/SdlMixerBackend.h"

namespace engine {

namespace {
std::atomic<bool> silenceTold{false};
}

std::unique_ptr<AudioBackend> OpenAudioDeviceOrSilence(std::ostream& log) {
    SdlMixerBackend::OpenResult opened = SdlMixerBackend::Open();
    if (opened.backend) return std::move(opened.backend);
    // exchange returns the old value, so the reason is logged only once per process.
    if (!silenceTold.exchange(true)) log << opened.error << "; playing without sound\n";
    return std::make_unique<NullAudioBackend>();
}

}  // namespace engine
