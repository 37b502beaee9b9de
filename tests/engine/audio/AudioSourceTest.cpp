/*
 * Drives an AudioSource against a recording backend and then counts the calls that reached it. The
 * source has one looping clip and is also asked for one-shots of another, before and after muting.
 */
#include <gtest/gtest.h>

#include "audio/RecordingAudioBackend.h"
#include "engine/audio/AudioSource.h"
#include "engine/runtime/World.h"

using namespace engine;

TEST(AudioSource, PlaysLoopsOneShotsAndMutes) {
    RecordingAudioBackend rec;
    Audio::Install(&rec);
    World world;
    auto music = std::make_shared<AudioClip>();
    music->name = "Music";
    music->synth = "music";
    auto coin = std::make_shared<AudioClip>();
    coin->name = "Coin";
    coin->synth = "coin";
    auto& src = world.CreateGameObject("Sound").AddComponent<AudioSource>();
    src.clip = music;
    src.loop = true;
    src.volume = 0.5f;
    src.Play();
    src.PlayOneShot(coin, 0.8f);
    src.PlayOneShot(coin, 0.8f);  // overlapping one-shots
    src.SetMute(true);
    src.PlayOneShot(coin, 1.0f);  // a muted source plays nothing new
    ASSERT_GE(rec.Calls().size(), 4u);
    EXPECT_EQ(rec.CountOf(AudioCallKind::Play, rec.ClipNamed("Music")), 1u);
    EXPECT_EQ(rec.CountOf(AudioCallKind::PlayOneShot, rec.ClipNamed("Coin")), 2u);
    src.Stop();
    EXPECT_FALSE(src.IsPlaying());
    // The backend was installed by address and lives on this stack frame, so it is taken out
    // before rec is destroyed.
    Audio::Install(nullptr);
}
