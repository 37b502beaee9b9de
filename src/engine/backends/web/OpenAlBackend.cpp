/*
 * Plays clips through OpenAL, using a fixed set of sources as voices. Loading a clip fills an
 * OpenAL buffer, and playing attaches that buffer to the first source that is not playing. The
 * returned id combines the slot with a counter that rises on every start, so ids from earlier
 * sounds stop matching once a slot is reused. At the end, the sound device is opened here, with a
 * silent backend as the fallback.
 */
#include "backends/web/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <atomic>
#include <ostream>

#include "audio/AudioDevice.h"
#include "audio/NullAudioBackend.h"

namespace engine {
namespace {

// Voice ids: slot in the low 8 bits, generation above.
constexpr int kSlotBits = 8;
// A larger slot number would spill into the generation bits, and ids of different voices could
// collide.
static_assert(OpenAlBackend::kVoiceCount <= (1 << kSlotBits));

// Slot 5 at generation 2 gives (2 << 8) | 5 = 517. Cutting the generation to 23 bits keeps the id
// from becoming negative, which SlotOf treats as unknown.
AudioVoiceId MakeId(int slot, std::uint32_t generation) {
    return AudioVoiceId(
        static_cast<std::int32_t>(((generation & 0x7fffff) << kSlotBits) | static_cast<std::uint32_t>(slot)));
}

bool Playing(unsigned source) {
    // Preset, so that a query that writes nothing reads as not playing.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace

Result<std::unique_ptr<OpenAlBackend>> OpenAlBackend::Open() {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        return Status::Fail("no sound device in this browser (Web Audio)");
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // Undone in reverse order by hand, since the backend whose destructor does this is only
        // created further down.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return Status::Fail("the browser's sound device cannot be used");
    }
    std::unique_ptr<OpenAlBackend> b(new OpenAlBackend());
    b->device_ = device;
    b->context_ = context;
    b->voices_.resize(kVoiceCount);
    for (Voice& v : b->voices_) alGenSources(1, &v.source);
    return b;
}

// Sources go first, because OpenAL refuses to delete a buffer still attached to a source. Both
// need the current context, so that is released only afterwards, followed by the device.
OpenAlBackend::~OpenAlBackend() {
    for (Voice& v : voices_) {
        alSourceStop(v.source);
        alDeleteSources(1, &v.source);
    }
    if (!buffers_.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context_));
    alcCloseDevice(static_cast<ALCdevice*>(device_));
}

AudioClipId OpenAlBackend::LoadClip(const PcmClip& clip, std::string_view) {
    if (!clip.IsValid()) return kNoAudioClip;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // alBufferData copies the samples, so the caller's clip is not needed after this call.
    alBufferData(buffer, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        return kNoAudioClip;
    }
    buffers_.push_back(buffer);
    return AudioClipId(static_cast<std::int32_t>(buffers_.size() - 1));
}

// Building the id again from the slot's present generation compares it with the same 23-bit cut
// applied. A voice that has finished still resolves until its slot is reused, so IsPlaying also
// asks the source for its state.
int OpenAlBackend::SlotOf(AudioVoiceId voice) const {
    if (voice.Value() < 0) return -1;
    const int slot = voice.Value() & ((1 << kSlotBits) - 1);
    if (slot >= static_cast<int>(voices_.size())) return -1;
    const Voice& v = voices_[static_cast<size_t>(slot)];
    return MakeId(slot, v.generation) == voice ? slot : -1;
}

// Either mute wins over the volume, which stays stored and returns on unmuting. The stored value
// may lie outside 0…1; it is limited only here.
void OpenAlBackend::ApplyGain(const Voice& v) const {
    alSourcef(v.source, AL_GAIN, masterMuted_ || v.muted ? 0.0f : std::clamp(v.volume, 0.0f, 1.0f));
}

// Returns kNoAudioVoice for an unknown clip or when all sources are playing; a running sound is
// never replaced.
AudioVoiceId OpenAlBackend::Play(AudioClipId clip, float volume, bool loop) {
    if (clip.Value() < 0 || static_cast<size_t>(clip.Value()) >= buffers_.size()) return kNoAudioVoice;
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (Playing(v.source)) continue;
        ++v.generation;
        v.volume = volume;
        v.muted = false;
        // OpenAL does not allow the buffer of a playing or paused source to be changed.
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffers_[static_cast<size_t>(clip.Value())]));
        alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        // Set before the start, so that the sound does not begin at the gain of the slot's
        // previous voice.
        ApplyGain(v);
        alSourcePlay(v.source);
        return MakeId(static_cast<int>(i), v.generation);
    }
    return kNoAudioVoice;
}

AudioVoiceId OpenAlBackend::PlayOneShot(AudioClipId clip, float volumeScale, float sourceVolume) {
    // The two factors are multiplied before any limit applies, so 1.5 and 0.5 give 0.75.
    return Play(clip, volumeScale * sourceVolume, false);
}

void OpenAlBackend::Stop(AudioVoiceId voice) {
    if (int slot = SlotOf(voice); slot >= 0) alSourceStop(voices_[static_cast<size_t>(slot)].source);
}

void OpenAlBackend::SetVolume(AudioVoiceId voice, float volume) {
    if (int slot = SlotOf(voice); slot >= 0) {
        voices_[static_cast<size_t>(slot)].volume = volume;
        ApplyGain(voices_[static_cast<size_t>(slot)]);
    }
}

void OpenAlBackend::SetMute(AudioVoiceId voice, bool mute) {
    if (int slot = SlotOf(voice); slot >= 0) {
        voices_[static_cast<size_t>(slot)].muted = mute;
        ApplyGain(voices_[static_cast<size_t>(slot)]);
    }
}

bool OpenAlBackend::IsPlaying(AudioVoiceId voice) const {
    const int slot = SlotOf(voice);
    return slot >= 0 && Playing(voices_[static_cast<size_t>(slot)].source);
}

void OpenAlBackend::SetMasterMute(bool mute) {
    if (mute == masterMuted_) return;
    masterMuted_ = mute;
    // Idle sources are updated too, which does no harm, as Play sets the gain again.
    for (const Voice& v : voices_) ApplyGain(v);
}

namespace {
std::atomic<bool> silenceTold{false};
}

// The browser build's device choice: OpenAL on Web Audio, or silence.
std::unique_ptr<AudioBackend> OpenAudioDeviceOrSilence(std::ostream& log) {
    Result<std::unique_ptr<OpenAlBackend>> opened = OpenAlBackend::Open();
    if (opened) return std::move(opened).Value();
    // exchange returns the old value, so only the first failure in the process writes the message,
    // even if several threads get here at once.
    if (!silenceTold.exchange(true)) log << opened.Error() << "; playing without sound\n";
    return std::make_unique<NullAudioBackend>();
}

}  // namespace engine
