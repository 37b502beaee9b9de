/*
 * Checks that the recording, silent and SDL mixer backends honour the same contract for clips and
 * voices, and that opening a device falls back to silence. Each backend test loads synthesised
 * clips, plays them, and uses the returned voice ids to ask what is still sounding. Failure is
 * reported through the "no clip" and "no voice" ids, not by exceptions. The mixer holds the
 * process's one sound device, so each test must let go of it before the next opens it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "audio/AudioDevice.h"
#include "audio/AudioSynth.h"
#include "audio/NullAudioBackend.h"
#include "audio/RecordingAudioBackend.h"
#ifndef __EMSCRIPTEN__
#include "backends/desktop/SdlMixerBackend.h"
#endif

namespace engine {
namespace {

TEST(RecordingAudioBackendTest, RecordsEveryCallInOrder) {
    RecordingAudioBackend audio;
    const AudioClipId music = audio.LoadClip(AudioSynth::Music(), "bg");
    const AudioClipId coin = audio.LoadClip(AudioSynth::Coin(), "sfx_CollectMoney");
    // A clip without samples is refused, but the attempt is still recorded.
    EXPECT_EQ(audio.LoadClip(PcmClip{}, "empty"), kNoAudioClip);
    EXPECT_EQ(audio.ClipNamed("sfx_CollectMoney"), coin);

    const AudioVoiceId bg = audio.Play(music, 0.5f, true);
    const AudioVoiceId first = audio.PlayOneShot(coin, 0.25f);
    const AudioVoiceId second = audio.PlayOneShot(coin, 0.25f);
    audio.SetVolume(bg, 0.3f);
    audio.SetMute(bg, true);
    audio.SetMasterMute(true);
    audio.Stop(bg);

    EXPECT_NE(first, second);  // one-shots overlap on voices of their own
    EXPECT_TRUE(audio.IsPlaying(first));
    EXPECT_FALSE(audio.IsPlaying(bg));
    EXPECT_TRUE(audio.IsMasterMuted());
    EXPECT_EQ(audio.CountOf(AudioCallKind::PlayOneShot, coin), 2U);
    EXPECT_EQ(audio.CountOf(AudioCallKind::Play, coin), 0U);

    const auto& calls = audio.Calls();
    // Three loads, the refused one included, fill indices 0 to 2, so the first Play is at 3. Seven
    // playback calls follow, which makes ten; queries such as IsPlaying add nothing.
    ASSERT_EQ(calls.size(), 10U);
    EXPECT_EQ(calls[3].kind, AudioCallKind::Play);
    EXPECT_EQ(calls[3].clip, music);
    EXPECT_TRUE(calls[3].loop);
    EXPECT_FLOAT_EQ(calls[3].volume, 0.5f);
    EXPECT_EQ(calls[4].kind, AudioCallKind::PlayOneShot);
    EXPECT_FLOAT_EQ(calls[4].volumeScale, 0.25f);
    EXPECT_EQ(calls[6].kind, AudioCallKind::SetVolume);
    EXPECT_EQ(calls[7].kind, AudioCallKind::SetMute);
    EXPECT_TRUE(calls[7].mute);
    EXPECT_EQ(calls[8].kind, AudioCallKind::SetMasterMute);
    EXPECT_EQ(calls[9].kind, AudioCallKind::Stop);
    EXPECT_EQ(calls[9].voice, bg);
    EXPECT_EQ(audio.ClipName(calls[9].clip), "bg");
}

TEST(NullAudioBackendTest, AcceptsEverythingAndPlaysNothing) {
    NullAudioBackend audio;
    const AudioClipId clip = audio.LoadClip(AudioSynth::Click(), "click");
    ASSERT_NE(clip, kNoAudioClip);
    const AudioVoiceId voice = audio.Play(clip, 1.0f, false);
    EXPECT_NE(voice, kNoAudioVoice);
    EXPECT_FALSE(audio.IsPlaying(voice));
    // One past the only clip id handed out is an unknown clip, and even the silent backend refuses
    // it.
    EXPECT_EQ(audio.Play(AudioClipId(clip.Value() + 1), 1.0f, false), kNoAudioVoice);
}

// Tests run with SDL's dummy audio driver: a real mixer with no speaker.
TEST(SdlMixerBackendTest, PlaysLoopsOneShotsAndStops) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the desktop's SDL mixer; the browser plays through OpenAL in the page";
#else
    // Keeps the backend alive for the whole test; the reference below points into it. This part is
    // left out of browser builds, where the mixer's header is not included.
    auto opened = SdlMixerBackend::Open();
    ASSERT_TRUE(opened) << opened.Error();
    SdlMixerBackend& audio = **opened;
    // Refused while the first backend is open, and reported as an error value.
    const auto another = SdlMixerBackend::Open();  // one device per process
    EXPECT_FALSE(another);
    EXPECT_EQ(another.Error(), "audio: the sound device is already open");

    const AudioClipId music = audio.LoadClip(AudioSynth::Music(), "bg");
    const AudioClipId coin = audio.LoadClip(AudioSynth::Coin(), "coin");
    ASSERT_NE(music, kNoAudioClip);
    ASSERT_NE(coin, kNoAudioClip);
    EXPECT_EQ(audio.LoadClip(PcmClip{}, "empty"), kNoAudioClip);

    const AudioVoiceId bg = audio.Play(music, 0.6f, true);
    ASSERT_NE(bg, kNoAudioVoice);
    EXPECT_TRUE(audio.IsPlaying(bg));
    const AudioVoiceId first = audio.PlayOneShot(coin, 0.25f);
    const AudioVoiceId second = audio.PlayOneShot(coin, 0.25f);
    ASSERT_NE(first, kNoAudioVoice);
    ASSERT_NE(second, kNoAudioVoice);
    EXPECT_NE(first, second);
    EXPECT_TRUE(audio.IsPlaying(first));  // the second one-shot did not cut the first

    audio.SetVolume(bg, 0.2f);
    audio.SetMute(bg, true);
    audio.SetMasterMute(true);
    EXPECT_TRUE(audio.IsMasterMuted());
    EXPECT_TRUE(audio.IsPlaying(bg));  // muting is not stopping
    audio.SetMasterMute(false);

    audio.Stop(bg);
    EXPECT_FALSE(audio.IsPlaying(bg));
    audio.Stop(bg);  // a stale voice is ignored
    // An id ten past the last loaded clip belongs to no clip, so no voice is given.
    EXPECT_EQ(audio.Play(AudioClipId(coin.Value() + 10), 1.0f, false), kNoAudioVoice);

    // A stopped voice's id stays stale even when its channel is reused.
    const AudioVoiceId again = audio.Play(music, 1.0f, true);
    // The new voice may take the channel that bg had, so an id must identify one playback and not
    // just a channel.
    EXPECT_TRUE(audio.IsPlaying(again));
    EXPECT_FALSE(audio.IsPlaying(bg));
#endif
}

TEST(SdlMixerBackendTest, RunsOutOfVoicesWithoutFault) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the desktop's SDL mixer; the browser plays through OpenAL in the page";
#else
    // Two voices in all. The clips loop, so neither voice can end and free itself before the third
    // request.
    auto opened = SdlMixerBackend::Open(2);
    ASSERT_TRUE(opened) << opened.Error();
    SdlMixerBackend& audio = **opened;
    const AudioClipId music = audio.LoadClip(AudioSynth::Music(), "bg");
    EXPECT_NE(audio.Play(music, 1.0f, true), kNoAudioVoice);
    EXPECT_NE(audio.Play(music, 1.0f, true), kNoAudioVoice);
    EXPECT_EQ(audio.Play(music, 1.0f, true), kNoAudioVoice);
#endif
}

TEST(AudioDeviceTest, FallsBackToSilenceAndSaysSoOnce) {
    // The last argument replaces a value already set, such as the dummy driver, so that opening
    // the device fails.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    std::ostringstream log;
    // Both calls share one log, so a repeated notice would show up in it.
    const auto first = OpenAudioDeviceOrSilence(log);
    const auto second = OpenAudioDeviceOrSilence(log);
    EXPECT_EQ(first->Name(), "null");
    EXPECT_EQ(second->Name(), "null");
    const std::string told = log.str();
    EXPECT_NE(told.find("playing without sound"), std::string::npos);
    // The first and last places of the text coincide only when it occurs once; the check above
    // rules out that it is missing altogether.
    EXPECT_EQ(told.find("playing without sound"), told.rfind("playing without sound"));
}

TEST(AudioDeviceTest, OpensTheMixerWhenADeviceIsThere) {
#ifdef __EMSCRIPTEN__
    // The skip returns from the test at run time. The rest can still be compiled here because it
    // does not name the mixer's type.
    GTEST_SKIP() << "the desktop's SDL mixer; the browser plays through OpenAL in the page";
#endif
    std::ostringstream log;
    const auto audio = OpenAudioDeviceOrSilence(log);
    EXPECT_EQ(audio->Name(), "sdl_mixer");
    // A successful opening writes nothing to the log.
    EXPECT_TRUE(log.str().empty());
}

}  // namespace
}  // namespace engine
