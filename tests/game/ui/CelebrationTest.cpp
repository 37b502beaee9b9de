// The real park celebrates where a player expects it: each moment of joy
// plays its effect there and its sound, the refused zone and the buttons
// sound too, and with sound switched off every effect still shows while
// nothing sounds. The effects allocate nothing once made.
#include "ui/Celebration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "economy/MoneyCollection.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/runtime/Prefs.h"
#include "engine/widgets/Button.h"
#include "rides/HireManager.h"
#include "rides/UnLockNewPart.h"
#include "scenefile/SceneLoader.h"
#include "support/AllocationCounter.h"
#include "support/InstalledDevices.h"
#include "support/RealParkWorld.h"
#include "ui/TutorialManager.h"
#include "ui/UiManager.h"

namespace {

using engine::AudioCallKind;
using engine::ParticleSystem;
using engine::Vector3;

class ParkCelebrations : public RealParkWorld {
protected:
    void SetUp() override {
        RealParkWorld::SetUp();
        engine::Prefs::SetFloat("CurrentMoney", 5e6f);
        LoadPark();
        RunSeconds(3.5);
        world->FindObjectOfType<TutorialManager>()->Tutorial_1_Off();
    }
    ParticleSystem& Effect(const std::string& name) {
        return *Object("/Celebrations/" + name).GetComponent<ParticleSystem>();
    }
    // One-shots of a clip (none before its first play loads it).
    size_t Sounded(const char* clip) const {
        const engine::AudioClipId id = audio.ClipNamed(clip);
        return id == engine::kNoAudioClip ? 0 : audio.CountOf(AudioCallKind::PlayOneShot, id);
    }
    // Puts the keeper down in a zone and waits for its fill, as a player
    // standing there does.
    void StandIn(const std::string& zone, double seconds = 1.3) {
        const Vector3 at = Object(zone).GetTransform().Position();
        engine::Transform& keeper = Object("/Player").GetTransform();
        keeper.SetPosition({at.x, keeper.Position().y, at.z});
        RunSeconds(seconds);
    }
    void WinABonus() {
        UiManager* ui = world->FindObjectOfType<UiManager>();
        ui->StartRideBar(10.0f, 30.0f);
        RunSeconds(0.3);
        // The needle held in the zone that shows (at -45, -68 or -90 degrees).
        const float degrees[] = {-45.0f, -68.0f, -90.0f};
        const float speed = 10.0f + degrees[ui->CurrIndexBonusBar()] / -109.0f * 10.0f;
        for (int f = 0; f < 40 && ui->IsBarBonus(); ++f) {
            ui->RideBar(20.0f, speed);
            world->Step();
        }
        ui->StopRideBar(10.0f);
    }

    // One moment: what makes it happen, the effect it plays and where, and
    // the sound it makes (none: the effect alone).
    struct Moment {
        const char* name;
        std::function<void()> act;
        const char* effect;
        std::function<Vector3()> at;
        const char* clip;
    };
    std::vector<Moment> Moments() {
        const std::string boat = "/Park/Area1/Rides/SwingBoat";
        return {
            {"ride bought", [=, this] { StandIn(boat + "/OperationBuild"); }, "RideBought",
             [=, this] { return Object(boat).GetTransform().Position(); }, "Build"},
            {"manager hired", [this] { StandIn("/Park/Area1/OperationHire"); }, "ManagerHired",
             [this] { return Object("/Park/Area1/OperationHire").GetTransform().Position(); }, "Hire"},
            {"seat upgrade", [=, this] { StandIn(boat + "/OperationUpgrade", 3.0); }, "UpgradeBought",
             [=, this] { return Object(boat).GetTransform().Position(); }, "Upgrade"},
            {"cash collected",
             [=, this] {
                 Object(boat + "/Pile").GetComponent<MoneyCollection>()->AddMoney(1300);
                 RunSeconds(1.0);
                 StandIn(boat + "/Pile/OperationCollect", 0.2);
             },
             "CashCollected", [=, this] { return Object(boat + "/Pile").GetTransform().Position(); }, "Coin"},
            {"bonus won", [this] { WinABonus(); }, "BonusWon",
             [this] { return Object("/Player").GetTransform().Position(); }, nullptr},
            {"area unlocked", [this] { StandIn("/Park/Gate2/OperationUnlock"); }, "AreaUnlocked",
             [this] { return Object("/Park/Gate2").GetTransform().Position(); }, "Unlock"},
        };
    }
};

TEST_F(ParkCelebrations, EachMomentPlaysItsEffectThereAndItsSound) {
    for (const Moment& m : Moments()) {
        SCOPED_TRACE(m.name);
        ParticleSystem& effect = Effect(m.effect);
        const int64_t before = effect.EmittedCount();
        const size_t sounded = m.clip ? Sounded(m.clip) : 0;
        m.act();
        EXPECT_GT(effect.EmittedCount(), before);
        EXPECT_NEAR(Vector3::Distance(effect.GetTransform().Position(), m.at()), 0.0f, 0.01f);
        if (m.clip) {
            EXPECT_EQ(Sounded(m.clip), sounded + 1);
        }
        RunSeconds(4.0);  // the effect is over: nothing stays in the air
        EXPECT_FALSE(effect.IsAlive());
    }
    // Only the moments' own effects played.
    for (ParticleSystem* s : world->FindObjectsOfType<ParticleSystem>()) EXPECT_EQ(s->ParticleCount(), 0);

    // A banknote flying to the display leaves its trail on the way.
    Object("/Park/Area1/Rides/SwingBoat/Pile").GetComponent<MoneyCollection>()->AddMoney(1300);
    RunSeconds(1.0);
    StandIn("/Park/Area1/Rides/SwingBoat/Pile/OperationCollect", 0.3);
    int trailing = 0;
    for (ParticleSystem* s : world->FindObjectsOfType<ParticleSystem>())
        if (s->GetGameObject().Name() == "Trail") trailing += s->ParticleCount();
    EXPECT_GT(trailing, 0);
}

TEST_F(ParkCelebrations, ARefusedZoneAndTheButtonsSound) {
    engine::Prefs::SetFloat("CurrentMoney", 0.0f);
    StandIn("/Park/Area1/Rides/SwingBoat/OperationBuild", 0.4);
    EXPECT_EQ(Sounded("Refused"), 1u);
    EXPECT_EQ(services.haptics->Count(engine::HapticKind::Failure), 1u);  // with its buzz, as before

    // Every button of the interface taps, besides doing its own work.
    int buttons = 0;
    for (engine::Button* b : world->FindObjectsOfType<engine::Button>(true)) {
        SCOPED_TRACE(b->GetGameObject().Name());
        ASSERT_FALSE(b->onClick.empty());
        EXPECT_EQ(b->onClick.front(), "/Managers:SoundManager.Tap");
        ++buttons;
    }
    EXPECT_GE(buttons, 7);
    engine::Button* settings = nullptr;
    for (engine::Button* b : world->FindObjectsOfType<engine::Button>())
        if (b->onClick.back() == "/Managers:UiManager.BtnSettings") settings = b;
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->Click());
    EXPECT_EQ(Sounded("Tap"), 1u);
}

TEST_F(ParkCelebrations, WithSoundOffEveryEffectShowsAndNothingSounds) {
    engine::Prefs::SetInt("IsSound", 0);
    audio.ClearCalls();
    for (const Moment& m : Moments()) {
        SCOPED_TRACE(m.name);
        const int64_t before = Effect(m.effect).EmittedCount();
        m.act();
        EXPECT_GT(Effect(m.effect).EmittedCount(), before);
        RunSeconds(4.0);
    }
    engine::Prefs::SetFloat("CurrentMoney", 0.0f);
    StandIn("/Park/Area2/Rides/WaterBoat/OperationBuild", 0.4);
    for (engine::Button* b : world->FindObjectsOfType<engine::Button>())
        if (b->onClick.back() == "/Managers:UiManager.BtnSettings") b->Click();
    EXPECT_EQ(audio.CountOf(AudioCallKind::PlayOneShot), 0u);
    EXPECT_EQ(audio.CountOf(AudioCallKind::Play), 0u);
}

// The park's own effects, fired again and again with the frames that show
// them, make no allocation once each has played (in a world of nothing
// else: the park's crowd allocates now and then by itself).
TEST(CelebrationEffects, AllocateNothingOnceMade) {
    InstalledDevices devices;
    engine::World world;
    const char* scene = R"({"objects": [
      {"name": "Player"},
      {"name": "Ride", "transform": {"position": [10, 0, 5]}},
      {"name": "Celebrations", "components": [{"type": "Celebration",
        "vfxRideBought": "/Celebrations/A", "vfxManagerHired": "/Celebrations/B",
        "vfxAreaUnlocked": "/Celebrations/C", "vfxCashCollected": "/Celebrations/D",
        "vfxBonusWon": "/Celebrations/E", "vfxUpgradeBought": "/Celebrations/F", "keeper": "/Player:Transform"}],
       "children": [
        {"instance": "templates/effects/confetti.json", "name": "A"},
        {"instance": "templates/effects/hired.json", "name": "B"},
        {"instance": "templates/effects/unlock.json", "name": "C"},
        {"instance": "templates/effects/cash.json", "name": "D"},
        {"instance": "templates/effects/bonus.json", "name": "E"},
        {"instance": "templates/effects/upgrade.json", "name": "F"}]}]})";
    engine::SceneLoadOptions options;
    options.assetsRoot = std::string(PARK_SOURCE_DIR) + "/assets";
    engine::SceneLoadResult loaded = engine::LoadSceneText(world, scene, "scenes/effects.json", options);
    ASSERT_TRUE(loaded.Ok()) << loaded.ProblemsText();
    Celebration* party = Celebration::Current();
    ASSERT_NE(party, nullptr);
    const engine::Transform& ride = world.FindByPath("/Ride")->GetTransform();
    std::vector<ParticleSystem*> systems;
    world.FindObjectsOfType(systems);
    auto celebrate = [&] {
        party->RideBought(ride);
        party->ManagerHired(ride);
        party->UpgradeBought(ride);
        party->BonusWon();
        party->AreaUnlocked(ride);
        int most = 0;
        for (int f = 0; f < 240; ++f) {
            if (f % 30 == 0) party->CashCollected(ride);
            world.Step();
            int alive = 0;
            for (ParticleSystem* s : systems) alive += s->ParticleCount();
            most = std::max(most, alive);
        }
        return most;
    };
    celebrate();
    const long before = AllocationCount();
    int most = 0;
    for (int round = 0; round < 3; ++round) most = std::max(most, celebrate());
    EXPECT_EQ(AllocationCount(), before);
    EXPECT_GT(most, 500);
}

}  // namespace
