// The next goal on the real park, as a newcomer meets it: nothing over the
// tutorial; then the first ride's price, with an arrow at the screen's edge
// towards its zone off to the left; the chest it reveals; saving up; a full
// cash pile; a ride waiting for its keeper; the hire zone once the balance
// pays it. The second area's rides are no goal while its wall stands, and
// the speed bar's hint shows with the first keeper-run ride only.
#include <gtest/gtest.h>

#include <string>

#include "economy/MoneyCollection.h"
#include "economy/MoneyManager.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/widgets/Text.h"
#include "player/Operation.h"
#include "support/RealParkWorld.h"
#include "ui/NextGoal.h"
#include "ui/TutorialManager.h"

using namespace engine;

namespace {

class ParkNextGoal : public RealParkWorld {
protected:
    void Load() {
        LoadPark();
        goal = world->FindObjectOfType<NextGoal>();
        ASSERT_NE(goal, nullptr);
    }
    std::string ZonePath() const {
        return goal->GoalZone() ? goal->GoalZone()->Path() : std::string("(none)");
    }
    bool WaitFor(NextGoal::Kind kind, double seconds) {
        return RunUntil([&] { return goal->CurrentKind() == kind; }, seconds);
    }
    NextGoal* goal = nullptr;
};

}  // namespace

TEST_F(ParkNextGoal, LeadsANewcomerFromTheFirstRideToTheFirstHire) {
    Load();
    RunSeconds(3.5);
    ASSERT_TRUE(Object("/Hud/Tutorial").ActiveSelf());
    EXPECT_EQ(goal->CurrentKind(), NextGoal::Kind::None) << "a goal over the tutorial";
    world->FindObjectOfType<TutorialManager>()->Tutorial_1_Off();
    RunSeconds(0.5);

    // The first ride's tent stands off the screen to the left.
    ASSERT_EQ(goal->CurrentKind(), NextGoal::Kind::Purchase);
    EXPECT_EQ(ZonePath(), "/Park/Area1/Rides/FerrisWheel/OperationBuild");
    EXPECT_EQ(goal->Line(), "Build a ride: $9K");
    EXPECT_TRUE(goal->EdgeArrowShown());
    EXPECT_FALSE(goal->MarkerShown());
    EXPECT_LT(Object("/Hud/Goal/Edge").GetTransform().LocalPosition().x, 0.0f)
        << "the arrow is not on the left";
    EXPECT_EQ(Object("/Hud/Goal/EdgeLabel").GetComponent<TextGraphic>()->GetText(), "$9K");

    // Bought: the chest it brought, right there on the screen.
    ASSERT_TRUE(WalkTo("/Park/Area1/Rides/FerrisWheel/OperationBuild"));
    ASSERT_TRUE(WaitFor(NextGoal::Kind::Chest, 5)) << ZonePath();
    EXPECT_EQ(ZonePath(), "/Park/Area1/Rides/FerrisWheel/OperationChest");
    EXPECT_EQ(goal->Line(), "Open the chest");
    EXPECT_TRUE(goal->MarkerShown());
    EXPECT_FALSE(goal->EdgeArrowShown());

    // $7.5K pays for nothing: the line names the cheapest purchase, with no
    // pointer to a zone that would refuse.
    ASSERT_TRUE(WalkTo("/Park/Area1/Rides/FerrisWheel/OperationChest"));
    ASSERT_TRUE(WaitFor(NextGoal::Kind::Saving, 5)) << ZonePath();
    EXPECT_EQ(goal->Line(), "Next: Build a ride: $12K");
    EXPECT_FALSE(goal->MarkerShown());
    EXPECT_FALSE(goal->EdgeArrowShown());

    // Fares pile up: the fullest pile once it is full, and a full ride that
    // waits for its keeper once it is the best there is.
    ASSERT_TRUE(WaitFor(NextGoal::Kind::FullPile, 120));
    const GameObject* pileZone = goal->GoalZone();
    ASSERT_NE(pileZone, nullptr);
    EXPECT_GE(pileZone->GetTransform()
                  .Parent()
                  ->GetGameObject()
                  .GetComponent<MoneyCollection>()
                  ->stackMoneyObj.size(),
              6u);
    EXPECT_EQ(goal->Line(), "Collect your cash");
    ASSERT_TRUE(WalkTo(pileZone->Path()));
    ASSERT_TRUE(RunUntil(
        [&] {
            return goal->CurrentKind() == NextGoal::Kind::WaitingRide ||
                   goal->CurrentKind() == NextGoal::Kind::FullPile;
        },
        120));
    if (goal->CurrentKind() == NextGoal::Kind::WaitingRide) {
        EXPECT_EQ(goal->GoalZone()->Name(), "OperationStart");
        EXPECT_EQ(goal->Line(), "Start the full ride!");
    }

    // Money for the fountain ($12K) and a manager ($15K): the cheaper first,
    // then the hire zone.
    MoneyManager::instance()->AddMoney(27000.0f - Balance());
    ASSERT_TRUE(RunUntil([&] { return ZonePath() == "/Park/Area1/Rides/Fountain/OperationBuild"; }, 3))
        << ZonePath();
    ASSERT_TRUE(WalkTo("/Park/Area1/Rides/Fountain/OperationBuild"));
    ASSERT_TRUE(RunUntil([&] { return ZonePath() == "/Park/Area1/OperationHire"; }, 5)) << ZonePath();
    EXPECT_EQ(goal->Line(), "Hire a manager: $15K");
}

TEST_F(ParkNextGoal, TheSecondAreasRidesWaitForItsWallToOpen) {
    Prefs::SetInt("IsTutorial_1", 1);
    Prefs::SetFloat("CurrentMoney", 500000.0f);
    // The first area done: every ride bought, managed and with all its seats,
    // and raised so far that its next level costs more than any ride.
    for (const char* ride : {"Carousel", "FerrisWheel", "SwingBoat", "Fountain", "ToyRide", "BounceUfo"}) {
        Prefs::SetInt(std::string("Built") + ride, 1);
        Prefs::SetInt(std::string("hasManager") + ride, 1);
        Prefs::SetInt(std::string("SeatUpgrades") + ride, 99);
        Prefs::SetInt(std::string("RideLevel") + ride, 30);
    }
    Prefs::SetInt("CurrentManagerIndex", 6);
    Load();
    // What is left is the area ($60K): the rides behind its wall are cheaper
    // still but cannot be reached.
    ASSERT_TRUE(RunUntil([&] { return goal->CurrentKind() == NextGoal::Kind::Purchase; }, 5));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(ZonePath(), "/Park/Gate2/OperationUnlock");
        RunSeconds(0.5);
    }
    EXPECT_EQ(goal->Line(), "Open the new area: $60K");
    // Open: its cheapest ride.
    Prefs::SetInt("BuiltPart2Gate2", 1);
    Restart();
    goal = world->FindObjectOfType<NextGoal>();
    ASSERT_TRUE(RunUntil([&] { return goal->CurrentKind() == NextGoal::Kind::Purchase; }, 5));
    EXPECT_EQ(ZonePath().rfind("/Park/Area2/Rides/", 0), 0u) << ZonePath();
    EXPECT_EQ(goal->Line().rfind("Build a ride: $", 0), 0u) << goal->Line();
}

TEST_F(ParkNextGoal, TheSpeedBarExplainsItselfOnTheFirstRideOnly) {
    Prefs::SetInt("IsTutorial_1", 1);
    Load();
    GameObject& hint = Object("/Hud/RideBar/Hint");
    GameObject& bar = Object("/Hud/RideBar");
    // The carousel stands from the start and waits for its keeper once full.
    ASSERT_TRUE(
        RunUntil([&] { return Object("/Park/Area1/Rides/Carousel/OperationStart").ActiveSelf(); }, 120));
    ASSERT_TRUE(WalkTo("/Park/Area1/Rides/Carousel/OperationStart"));
    ASSERT_TRUE(RunUntil([&] { return bar.ActiveInHierarchy(); }, 5));
    EXPECT_TRUE(hint.ActiveInHierarchy());
    EXPECT_EQ(goal->CurrentKind(), NextGoal::Kind::None) << "a goal over the speed bar";
    RunSeconds(6.5);
    EXPECT_FALSE(hint.ActiveInHierarchy()) << "the hint outstays its six seconds";
    EXPECT_EQ(Prefs::GetInt("IsRideBarHint", 0), 1);
    ASSERT_TRUE(RunUntil([&] { return !bar.ActiveInHierarchy(); }, 120));

    // The next ride, and after a restart: the bar alone.
    Restart();
    goal = world->FindObjectOfType<NextGoal>();
    ASSERT_TRUE(
        RunUntil([&] { return Object("/Park/Area1/Rides/Carousel/OperationStart").ActiveSelf(); }, 120));
    ASSERT_TRUE(WalkTo("/Park/Area1/Rides/Carousel/OperationStart"));
    ASSERT_TRUE(RunUntil([&] { return Object("/Hud/RideBar").ActiveInHierarchy(); }, 5));
    EXPECT_FALSE(Object("/Hud/RideBar/Hint").ActiveInHierarchy());
}
