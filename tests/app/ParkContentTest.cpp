// The real park played headless with scripted input: the first purchase,
// boarding and fares, collecting, a keeper-driven run, a hired manager, the
// second area and a restart on the same saved data; and, on a finished park,
// that every ride keeps cycling and every keeper-driven run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/PoolingSystem.h"
#include "economy/MoneyCollection.h"
#include "economy/MoneyObjMove.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Renderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/World.h"
#include "engine/spline/SplinePath.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "nav/NavigationSystem.h"
#include "player/PlayerMovements.h"
#include "ride_motion/Ride.h"
#include "rides/RideManager.h"
#include "rides/UnLockNewPart.h"
#include "scenefile/SceneLoader.h"
#include "support/RealParkWorld.h"

using namespace engine;

namespace {

constexpr const char* kFerris = "/Park/Area1/Rides/FerrisWheel";

class ParkContent : public RealParkWorld {
protected:
    // The tap that ends the first tutorial, once it shows.
    void TapThroughTutorial() {
        GameObject& tutorial = Object("/Hud/Tutorial");
        ASSERT_TRUE(RunUntil([&] { return tutorial.ActiveSelf(); }, 5));
        PlayerMovements& keeper = *world->FindObjectOfType<PlayerMovements>();
        EXPECT_FALSE(keeper.isMove);  // held while it shows
        input->At(Now(), ScriptedInput::Click(0.5f, 0.6f));
        world->RunFrames(3);
        EXPECT_FALSE(tutorial.ActiveSelf());
        EXPECT_TRUE(keeper.isMove);
    }
};

}  // namespace

// One session from the first step to a managed ride and the second area,
// then a restart on the same saved data.
TEST_F(ParkContent, ThePlayersFirstSessionAndARestart) {
    LoadPark();
    TapThroughTutorial();

    // The first purchase: the keeper walks onto the wheel's build zone.
    RideManager& ferris = Station(kFerris);
    ASSERT_TRUE(WalkTo(std::string(kFerris) + "/OperationBuild"));
    ASSERT_TRUE(RunUntil([&] { return ferris.isBuilt(); }, 3));
    EXPECT_LT(Now(), 30.0);  // within the first half minute
    EXPECT_FLOAT_EQ(Balance(), 15000.0f - static_cast<float>(ferris.rideBuildCost));
    EXPECT_EQ(Prefs::GetInt("CurrentLevel", 1), 2);

    // Visitors are called, board and pay their fares into the pile.
    MoneyCollection& pile = *Object(std::string(kFerris) + "/Pile").GetComponent<MoneyCollection>();
    ASSERT_TRUE(
        RunUntil([&] { return static_cast<int>(ferris.rideUsers.size()) == ferris.currentSeats; }, 120));
    EXPECT_FLOAT_EQ(pile.money, static_cast<float>(ferris.rideFare * ferris.currentSeats));
    GameObject& startZone = Object(std::string(kFerris) + "/OperationStart");
    ASSERT_TRUE(RunUntil([&] { return startZone.ActiveSelf(); }, 2));  // full, waiting for the keeper

    // Collecting the pile credits it whole, on screen and in the store.
    const float before = Balance();
    const float inPile = pile.money;
    Text& total = *Object("/Hud/MoneyPanel/TotalMoney").GetComponent<Text>();
    const std::string shownBefore = total.GetText();
    ASSERT_TRUE(WalkTo(std::string(kFerris) + "/Pile"));
    ASSERT_TRUE(RunUntil([&] { return pile.money == 0.0f; }, 3));
    EXPECT_FLOAT_EQ(Balance(), before + inPile);
    RunSeconds(2);  // the counter runs up
    EXPECT_NE(total.GetText(), shownBefore);
    // The banknotes flew off the pile and wait in the pool for the next
    // fares; the only ones out lie on piles, paid in since.
    const PoolingSystem& pool = *Object("/Managers/MoneyPool").GetComponent<PoolingSystem>();
    EXPECT_EQ(pool.PooledCount(), static_cast<size_t>(ferris.currentSeats));
    size_t out = 0;
    for (const MoneyObjMove* note : world->FindObjectsOfType<MoneyObjMove>())
        out += note->GetTransform().Parent() == &pool.GetTransform() && !note->isMove;
    size_t lying = 0;
    for (const MoneyCollection* p : world->FindObjectsOfType<MoneyCollection>())
        lying += p->stackMoneyObj.size();
    EXPECT_EQ(out, lying);

    // The wheel's chest pays once; its banknotes fly off one tap at a time
    // and the chest goes.
    const float beforeChest = Balance();
    const size_t tapsBefore = services.haptics->Count(HapticKind::SoftImpact);
    ASSERT_TRUE(WalkTo(std::string(kFerris) + "/OperationChest"));
    ASSERT_TRUE(RunUntil([&] { return Balance() > beforeChest; }, 3));
    EXPECT_FLOAT_EQ(Balance(), beforeChest + 1500.0f);
    ASSERT_TRUE(
        RunUntil([&] { return world->FindByPath(std::string(kFerris) + "/OperationChest") == nullptr; }, 10));
    EXPECT_EQ(services.haptics->Count(HapticKind::SoftImpact) - tapsBefore, 3u);

    // The keeper starts the ride by hand and drives it by holding the screen.
    Ride& wheel = *ferris.ride.Get();
    ASSERT_TRUE(WalkTo(std::string(kFerris) + "/OperationStart"));
    ASSERT_TRUE(RunUntil([&] { return wheel.rideStart; }, 3));
    PlayerMovements& keeper = *world->FindObjectOfType<PlayerMovements>();
    EXPECT_FALSE(keeper.isMove);
    EXPECT_TRUE(Object("/Hud/RideBar").ActiveSelf());
    input->At(Now(), ScriptedInput::Hold());
    RunSeconds(3);
    EXPECT_GT(wheel.speed, 30.0f);  // holding speeds it up from its rest speed
    input->At(Now(), ScriptedInput::Release());

    // The run ends: the keeper is released, the riders leave, and after the
    // cool-down the station calls the next load.
    ASSERT_TRUE(RunUntil([&] { return keeper.isMove; }, 30));
    EXPECT_FALSE(Object("/Hud/RideBar").ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return !ferris.rideStart; }, 40));
    EXPECT_TRUE(ferris.rideUsers.empty());
    ASSERT_TRUE(RunUntil([&] { return ferris.occupiedSeats > 0; }, 10));

    // A hired manager runs the ride unattended.
    Prefs::SetFloat("CurrentMoney", 200000.0f);
    GameObject& hireZone = Object("/Park/Area1/OperationHire");
    ASSERT_TRUE(RunUntil([&] { return hireZone.ActiveSelf(); }, 5));
    ASSERT_TRUE(WalkTo("/Park/Area1/OperationHire"));
    ASSERT_TRUE(RunUntil([&] { return ferris.hasManager(); }, 3));
    EXPECT_FLOAT_EQ(Balance(), 200000.0f - 15000.0f);
    ASSERT_TRUE(WalkTo("/Park/Area1/IdlePoints/Idle1"));           // and leaves it alone
    ASSERT_TRUE(RunUntil([&] { return ferris.rideStart; }, 120));  // starts itself when full
    ASSERT_TRUE(RunUntil([&] { return !ferris.rideStart; }, 90));
    EXPECT_TRUE(keeper.isMove);

    // The second area: the wall falls and visitors may stroll in.
    UnLockNewPart& gate = *Object("/Park/Gate2").GetComponent<UnLockNewPart>();
    ASSERT_TRUE(WalkTo("/Park/Gate2/OperationUnlock"));
    ASSERT_TRUE(RunUntil([&] { return gate.isBuiltPart2(); }, 3));
    EXPECT_FALSE(Object("/Park/Gate2/Wall").ActiveSelf());
    EXPECT_EQ(Prefs::GetInt("IsPointsIdle_2", 0), 1);
    ASSERT_TRUE(WalkTo("/Park/Area2/IdlePoints/Idle2_1", 40));  // the keeper walks through

    // A restart on the same data: the wheel stands again with its manager,
    // the area stays open, the fares lying on its pile lie there again and
    // the tutorial stays done.
    const float onPile = Object(std::string(kFerris) + "/Pile").GetComponent<MoneyCollection>()->money;
    Restart();
    RideManager& again = Station(kFerris);
    RunSeconds(2);
    EXPECT_TRUE(Object(std::string(kFerris) + "/Model").ActiveSelf());
    EXPECT_EQ(world->FindByPath(std::string(kFerris) + "/Tent"), nullptr);
    EXPECT_TRUE(again.hasManager());
    EXPECT_TRUE(Object(std::string(kFerris) + "/Stats/ManagerOn").ActiveSelf());
    EXPECT_FALSE(Object("/Park/Gate2/Wall").ActiveSelf());
    EXPECT_EQ(Object(std::string(kFerris) + "/Pile").GetComponent<MoneyCollection>()->money, onPile);
    RunSeconds(3);
    EXPECT_FALSE(Object("/Hud/Tutorial").ActiveSelf());
    EXPECT_TRUE(world->FindObjectOfType<PlayerMovements>()->isMove);
}

// Every ride of the park, managed, loads, runs and unloads over and over:
// visitors reach both areas and no ride kind's program leaves it running.
TEST_F(ParkContent, EveryManagedRideKeepsCycling) {
    SaveFinishedPark(true);
    LoadPark();
    const std::vector<int> runs = CountRuns(600);
    for (size_t i = 0; i < std::size(kRides); ++i) EXPECT_GE(runs[i], 3) << kRides[i];
}

// A run the keeper drives ends on every ride he can start, so he is always
// given back his legs.
TEST_F(ParkContent, EveryKeeperDrivenRunEnds) {
    SaveFinishedPark(false);
    LoadPark();
    RunSeconds(2);
    for (const char* path : kRides) {
        RideManager& station = Station(path);
        if (station.hasManager()) continue;  // the rides that always run themselves
        Ride& ride = *station.ride.Get();
        station.rideStart = true;  // as the station does when the keeper's start fill completes
        ride.RideStart(false);
        // A train goes round its track and stands at its station again.
        const SplineFollower* train =
            ride.isParkRail1 ? ride.mainRotationObj->GetComponent<SplineFollower>() : nullptr;
        auto fromStation = [&] {
            return (train->GetTransform().Position() - train->spline->Evaluate(0.0f)).Magnitude();
        };
        float farthest = 0.0f;
        EXPECT_TRUE(RunUntil(
            [&] {
                if (train) farthest = std::max(farthest, fromStation());
                return !ride.rideStart;
            },
            120))
            << path;
        if (train) {
            EXPECT_GT(farthest, 5.0f) << path;
            EXPECT_LT(fromStation(), 0.3f) << path;
        }
    }
}

// The wheel's chest, bought but not yet collected, waits through restarts
// and pays once: a restart after collecting shows it no more.
TEST_F(ParkContent, AChestNotYetCollectedWaitsThroughRestartsAndPaysOnce) {
    Prefs::SetInt("IsTutorial_1", 1);
    LoadPark();
    RideManager& ferris = Station(kFerris);
    const std::string chestPath = std::string(kFerris) + "/OperationChest";
    ASSERT_TRUE(WalkTo(std::string(kFerris) + "/OperationBuild"));
    ASSERT_TRUE(RunUntil([&] { return ferris.isBuilt(); }, 3));
    RunSeconds(1);
    EXPECT_TRUE(Object(chestPath).ActiveSelf());

    for (int restart = 0; restart < 2; ++restart) {
        Restart();
        EXPECT_FALSE(Object(chestPath).ActiveSelf());  // it comes with the ride
        ASSERT_TRUE(RunUntil([&] { return Object(chestPath).ActiveSelf(); }, 2)) << "restart " << restart;
    }
    const float before = Balance();
    ASSERT_TRUE(WalkTo(chestPath));
    ASSERT_TRUE(RunUntil([&] { return world->FindByPath(chestPath) == nullptr; }, 10));
    EXPECT_FLOAT_EQ(Balance(), before + 1500.0f);

    Restart();
    RunSeconds(3);
    EXPECT_FALSE(Object(chestPath).ActiveSelf());
    EXPECT_FLOAT_EQ(Balance(), before + 1500.0f);
}

// Walking at full speed to the middle of a build zone the player cannot
// afford ($18K with $15K): the buzz comes when the keeper stops there.
TEST_F(ParkContent, StoppingInAZoneTooDearBuzzes) {
    Prefs::SetInt("IsTutorial_1", 1);
    LoadPark();
    RunSeconds(1);
    ASSERT_TRUE(WalkTo("/Park/Area1/Rides/SwingBoat/OperationBuild"));
    RunSeconds(1);
    EXPECT_EQ(services.haptics->Count(HapticKind::Failure), 1u);
    EXPECT_FALSE(Station("/Park/Area1/Rides/SwingBoat").isBuilt());
}

// With sound switched off, the park's music stays silent from the first
// frame, an audio device present from the start.
TEST_F(ParkContent, MusicStaysOffWhenSoundIsOff) {
    Prefs::SetInt("IsSound", 0);
    LoadPark();
    RunSeconds(1);
    EXPECT_FALSE(Object("/Music").GetComponent<AudioSource>()->IsPlaying());
    EXPECT_EQ(audio.CountOf(AudioCallKind::Play), 0u);
}

// A scripted click lands where the script says: on the gear, it opens the
// settings panel; a click beside every button opens nothing.
TEST_F(ParkContent, AScriptedClickOnTheGearOpensTheSettings) {
    Prefs::SetInt("IsTutorial_1", 1);
    LoadPark();
    RunSeconds(1);
    GameObject& panel = Object("/Hud/Settings");
    ASSERT_FALSE(panel.ActiveSelf());
    const Vector2 gear = Object("/Hud/SettingsButton").GetComponent<RectTransform>()->ScreenRect().Center();
    const auto width = static_cast<float>(Screen::Width()), height = static_cast<float>(Screen::Height());
    input->At(Now(), ScriptedInput::Click(gear.x / width - 0.2f, gear.y / height));
    RunSeconds(0.2);
    EXPECT_FALSE(panel.ActiveSelf());
    input->At(Now(), ScriptedInput::Click(gear.x / width, gear.y / height));
    RunSeconds(0.2);
    EXPECT_TRUE(panel.ActiveSelf());
}

// Once the wall has gone, each walk of the second area that runs to the seam
// meets a walk of the first along the same line: no strip of grass between.
TEST_F(ParkContent, TheSecondAreasWalksMeetTheFirstAreasAtTheSeam) {
    LoadPark();
    struct Extent {
        float x0, x1, z0, z1;
    };
    auto extents = [&](const char* paths) {
        std::vector<Extent> out;
        for (Transform* walk : Object(paths).GetTransform().Children()) {
            const MeshRenderer* mr = walk->GetGameObject().GetComponent<MeshRenderer>();
            EXPECT_TRUE(mr && mr->mesh) << walk->GetGameObject().Path();
            if (!mr || !mr->mesh) continue;
            Extent e{1e9f, -1e9f, 1e9f, -1e9f};
            for (int k = 0; k < 4; ++k) {
                const Vector3 corner{(k & 1 ? 0.5f : -0.5f) * mr->mesh->size.x, 0.0f,
                                     (k & 2 ? 0.5f : -0.5f) * mr->mesh->size.z};
                const Vector3 p = walk->TransformPoint(corner);
                e.x0 = std::min(e.x0, p.x), e.x1 = std::max(e.x1, p.x), e.z0 = std::min(e.z0, p.z),
                e.z1 = std::max(e.z1, p.z);
            }
            out.push_back(e);
        }
        return out;
    };
    const std::vector<Extent> first = extents("/Park/Area1/Paths"), second = extents("/Park/Area2/Paths");
    const float seam = Object("/Park/Gate2/Wall").GetTransform().Position().x;
    int joins = 0;
    for (const Extent& e : second) {
        if (e.x0 > seam + 1.0f) continue;  // does not run to the seam
        ++joins;
        const bool met = std::any_of(first.begin(), first.end(), [&](const Extent& f) {
            return f.x1 >= e.x0 && f.z0 <= e.z0 + 0.01f && f.z1 >= e.z1 - 0.01f;
        });
        EXPECT_TRUE(met) << "a walk of the second area from x " << e.x0 << " at z " << e.z0 << ".." << e.z1
                         << " meets nothing";
    }
    EXPECT_EQ(joins, 2);
}
