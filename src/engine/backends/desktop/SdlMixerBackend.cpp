/*
 * Plays clips through SDL2_mixer, with one voice slot for each mixer channel. Opening starts SDL
 * audio and the mixer and records the format the device really has, because loading a clip
 * converts its samples to that format. Starting a sound picks a free channel and returns an id
 * that later calls turn back into a channel, so an id whose sound has ended or been replaced is
 * ignored. Volume, voice mute and master mute are stored separately and combined into one channel
 * volume whenever one of them changes.
 */
#include "backends/desktop/SdlMixerBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr int kRequestedFrequency = PcmClip::kDefaultSampleRate;
constexpr int kRequestedChannels = 2;
constexpr int kChunkBytes = 1024;  // mixer buffer in sample frames: about 23 ms at 44.1 kHz

// Voice ids pack the mixer channel into the low byte and a generation above it.
constexpr int kChannelBits = 8;
constexpr int kMaxVoices = 1 << kChannelBits;
// 23 generation bits above 8 channel bits fill 31 bits, so an id never turns negative as a signed
// 32-bit value; negative ids are rejected as unknown.
constexpr std::uint32_t kGenerationMask = 0x7FFFFF;

bool deviceOpen = false;  // the mixer has one device per process

float Clamp01(float value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

}  // namespace

Result<std::unique_ptr<SdlMixerBackend>> SdlMixerBackend::Open(int voiceCount) {
    if (deviceOpen) return Status::Fail("audio: the sound device is already open");
    // The upper limit keeps every channel number within the low byte of a voice id.
    voiceCount = std::clamp(voiceCount, 1, kMaxVoices);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Status::Fail(std::string("audio: cannot start SDL audio: ") + SDL_GetError());
    if (Mix_OpenAudio(kRequestedFrequency, AUDIO_S16SYS, kRequestedChannels, kChunkBytes) != 0) {
        Failure failed = Status::Fail(std::string("audio: cannot open a sound device: ") + Mix_GetError());
        // Balances the successful SDL_InitSubSystem above, as no backend exists yet whose
        // destructor would do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return failed;
    }
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend());
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    // The device may run at another rate, format or channel count than requested, so the real
    // values are read back for LoadClip.
    Mix_QuerySpec(&frequency, &format, &channels);
    backend->deviceFrequency = frequency;
    backend->deviceFormat = format;
    backend->deviceChannels = channels;
    const int allocated = Mix_AllocateChannels(voiceCount);
    backend->voices.resize(static_cast<std::size_t>(allocated));
    deviceOpen = true;
    return backend;
}

// Playback stops before the chunks are freed, and the chunks go before the mixer closes.
// Mix_FreeChunk leaves the sample memory alone because the chunk only borrows it; the clip's
// vector releases it later. Clearing the flag lets Open succeed again.
SdlMixerBackend::~SdlMixerBackend() {
    Mix_HaltChannel(-1);
    for (Clip& clip : clips) Mix_FreeChunk(static_cast<Mix_Chunk*>(clip.chunk));
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
}

AudioClipId SdlMixerBackend::LoadClip(const PcmClip& pcm, std::string_view) {
    if (!pcm.IsValid()) return kNoAudioClip;
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, AUDIO_S16SYS, static_cast<Uint8>(pcm.channels), pcm.sampleRate,
                          deviceFormat, static_cast<Uint8>(deviceChannels), deviceFrequency) < 0) {
        return kNoAudioClip;
    }
    Clip clip;
    const std::size_t bytes = pcm.samples.size() * sizeof(std::int16_t);
    convert.len = static_cast<int>(bytes);
    // SDL converts in place, so the buffer must have room for the largest intermediate result,
    // len_mult times the source size. It is cut to the final size afterwards.
    clip.data.resize(bytes * static_cast<std::size_t>(std::max(convert.len_mult, 1)));
    std::memcpy(clip.data.data(), pcm.samples.data(), bytes);
    if (convert.needed != 0) {
        convert.buf = clip.data.data();
        if (SDL_ConvertAudio(&convert) != 0) return kNoAudioClip;
        clip.data.resize(static_cast<std::size_t>(convert.len_cvt));
    } else {
        clip.data.resize(bytes);
    }
    // The chunk borrows the buffer; the vector's storage does not move when
    // the clip list grows, because moving a vector keeps its buffer.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(clip.data.data(), static_cast<Uint32>(clip.data.size()));
    if (chunk == nullptr) return kNoAudioClip;
    clip.chunk = chunk;
    clips.push_back(std::move(clip));
    return AudioClipId(static_cast<std::int32_t>(clips.size() - 1));
}

AudioVoiceId SdlMixerBackend::Start(AudioClipId clip, float volume, bool loop) {
    if (clip.Value() < 0 || static_cast<std::size_t>(clip.Value()) >= clips.size()) return kNoAudioVoice;
    // Takes a channel that is not playing. When all are busy the new sound is dropped; a running
    // one is never cut off.
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || channel >= static_cast<int>(voices.size())) return kNoAudioVoice;
    Voice& voice = voices[static_cast<std::size_t>(channel)];
    // Makes ids from earlier sounds on this channel stale. Generation 1 on channel 3 gives the id
    // (1 << 8) | 3 = 259.
    voice.generation = (voice.generation + 1) & kGenerationMask;
    voice.volume = Clamp01(volume);
    voice.muted = false;
    ApplyVolume(channel);  // before the first samples are mixed
    if (Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(clips[static_cast<std::size_t>(clip.Value())].chunk),
                        loop ? -1 : 0) < 0) {
        return kNoAudioVoice;
    }
    return AudioVoiceId(
        static_cast<std::int32_t>((voice.generation << kChannelBits) | static_cast<std::uint32_t>(channel)));
}

AudioVoiceId SdlMixerBackend::Play(AudioClipId clip, float volume, bool loop) {
    return Start(clip, volume, loop);
}

AudioVoiceId SdlMixerBackend::PlayOneShot(AudioClipId clip, float volumeScale, float sourceVolume) {
    return Start(clip, Clamp01(sourceVolume) * Clamp01(volumeScale), false);
}

// Unpacks an id and accepts it only if the channel exists, its generation still matches and it is
// still playing. For id 259 that means channel 3 at generation 1. A voice that ended by itself
// therefore counts as unknown, and changing its volume or mute does nothing.
int SdlMixerBackend::ChannelOf(AudioVoiceId voice) const {
    if (voice.Value() < 0) return -1;
    const auto bits = static_cast<std::uint32_t>(voice.Value());
    const int channel = static_cast<int>(bits & (kMaxVoices - 1));
    if (channel >= static_cast<int>(voices.size())) return -1;
    if (voices[static_cast<std::size_t>(channel)].generation != (bits >> kChannelBits)) return -1;
    return Mix_Playing(channel) != 0 ? channel : -1;
}

void SdlMixerBackend::Stop(AudioVoiceId voice) {
    const int channel = ChannelOf(voice);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlMixerBackend::SetVolume(AudioVoiceId voice, float volume) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    voices[static_cast<std::size_t>(channel)].volume = Clamp01(volume);
    ApplyVolume(channel);
}

void SdlMixerBackend::SetMute(AudioVoiceId voice, bool mute) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    voices[static_cast<std::size_t>(channel)].muted = mute;
    ApplyVolume(channel);
}

bool SdlMixerBackend::IsPlaying(AudioVoiceId voice) const {
    return ChannelOf(voice) >= 0;
}

// Each voice keeps its own volume and mute, so lifting the master mute brings back the earlier
// levels. Voices started while muted get zero gain through ApplyVolume in Start.
void SdlMixerBackend::SetMasterMute(bool mute) {
    masterMuted = mute;
    for (int channel = 0; channel < static_cast<int>(voices.size()); ++channel) ApplyVolume(channel);
}

void SdlMixerBackend::ApplyVolume(int channel) const {
    const Voice& voice = voices[static_cast<std::size_t>(channel)];
    const float gain = masterMuted || voice.muted ? 0.0f : voice.volume;
    // The mixer's scale ends at MIX_MAX_VOLUME, which is 128, so a gain of 0.25 becomes 32.
    Mix_Volume(channel, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
}

}  // namespace engine
