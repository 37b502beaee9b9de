#include <functional>

#include "game/economy/EconomyTestWorld.h"

namespace {
using Sound = EconomyWorld;

float OneShotScale(const engine::RecordingAudioBackend& audio, size_t nth) {
    size_t seen = 0;
    for (const engine::AudioCall& c : audio.Calls())
        if (c.kind == engine::AudioCallKind::PlayOneShot && seen++ == nth) return c.volumeScale;
    return -1.0f;
}
}  // namespace

TEST_F(Sound, FreshInstallPlaysMusicAndOverlappingEffects) {
    world->Step();
    EXPECT_TRUE(music->IsPlaying());
    sound->Collect();
    sound->Collect();  // the second does not cut the first
    sound->BuildRide();
    EXPECT_EQ(Coins(), 2u);
    EXPECT_EQ(audio.CountOf(engine::AudioCallKind::PlayOneShot, audio.ClipNamed("Build")), 1u);
    EXPECT_FLOAT_EQ(OneShotScale(audio, 0), 0.25f);
    EXPECT_FLOAT_EQ(OneShotScale(audio, 2), 1.0f);
    EXPECT_EQ(audio.CountOf(engine::AudioCallKind::Stop), 0u);
}

TEST_F(Sound, SwitchedOffStaysSilentAfterARestart) {
    world->Step();
    sound->SoundOff();
    Build();
    audio.ClearCalls();
    world->Step();
    sound->Collect();
    sound->BuildRide();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(audio.CountOf(engine::AudioCallKind::Play), 0u);
    EXPECT_EQ(audio.CountOf(engine::AudioCallKind::PlayOneShot), 0u);
    // A foreign stored value counts as on here.
    engine::Prefs::SetInt("IsSound", 2);
    sound->Collect();
    EXPECT_EQ(Coins(), 1u);
}

// The effects added for the park's moments: each its clip at its volume,
// over whatever plays, and none of them with sound switched off.
TEST_F(Sound, EveryMomentHasItsEffectAndNoneSoundsWhenOff) {
    struct Effect {
        const char* field;
        std::function<void()> play;
        float volume;
    };
    SoundManager& s = *sound;
    const Effect effects[] = {
        {"sfx_Hire", [&s] { s.Hire(); }, SoundManager::kHireVolume},
        {"sfx_Unlock", [&s] { s.Unlock(); }, SoundManager::kUnlockVolume},
        {"sfx_Upgrade", [&s] { s.Upgrade(); }, SoundManager::kUpgradeVolume},
        {"sfx_Refused", [&s] { s.Refused(); }, SoundManager::kRefusedVolume},
        {"sfx_Tap", [&s] { s.Tap(); }, SoundManager::kTapVolume},
    };
    for (const auto& e : effects) SetField(*sound, e.field, Clip(e.field, "tap"));
    world->Step();
    for (const auto& e : effects) {
        SCOPED_TRACE(e.field);
        audio.ClearCalls();
        e.play();
        e.play();  // the second over the first
        const engine::AudioClipId clip = audio.ClipNamed(e.field);
        ASSERT_NE(clip, engine::kNoAudioClip);
        EXPECT_EQ(audio.CountOf(engine::AudioCallKind::PlayOneShot, clip), 2u);
        EXPECT_FLOAT_EQ(OneShotScale(audio, 0), e.volume);
        EXPECT_EQ(audio.CountOf(engine::AudioCallKind::Stop), 0u);
    }
    sound->SoundOff();
    audio.ClearCalls();
    for (const auto& e : effects) e.play();
    EXPECT_EQ(audio.CountOf(engine::AudioCallKind::PlayOneShot), 0u);
}

// A music source set to play when it appears plays only if the sound
// setting says so, whichever of it and the sound manager the scene creates
// first, and with a device present from the start.
TEST(SoundSetting, DecidesWhetherTheMusicPlaysAtLoad) {
    for (bool soundOn : {false, true}) {
        for (bool musicFirst : {false, true}) {
            SCOPED_TRACE(std::string(soundOn ? "sound on" : "sound off") +
                         (musicFirst ? ", music first" : ", manager first"));
            InstalledDevices devices;
            engine::Prefs::SetInt("IsSound", soundOn ? 1 : 0);
            engine::World w;
            w.BeginConstruction();
            engine::AudioSource* music = nullptr;
            auto makeMusic = [&] {
                music = &w.CreateGameObject("Music").AddComponent<engine::AudioSource>();
                music->clip = EconomyWorld::Clip("Music", "music");
                music->loop = true;
                music->playOnAwake = true;
            };
            if (musicFirst) makeMusic();
            SoundManager& sound = w.CreateGameObject("Managers").AddComponent<SoundManager>();
            if (!musicFirst) makeMusic();
            SetField(sound, "bg", engine::Ref<engine::AudioSource>(music));
            w.EndConstruction();
            w.Step();
            EXPECT_EQ(music->IsPlaying(), soundOn);
            w.RunFrames(30);
            EXPECT_EQ(music->IsPlaying(), soundOn);
        }
    }
}
