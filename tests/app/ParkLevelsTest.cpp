// Ride levels on the real park at the real frame length: the keeper walks
// onto the Ferris Wheel's level zone, is refused while the balance is short,
// buys one level a visit, and the level (its fare, its labels, its next
// price) stands after a restart.
#include <gtest/gtest.h>

#include <string>

#include "engine/runtime/Prefs.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "rides/RideManager.h"
#include "support/RealParkWorld.h"
#include "ui/NextGoal.h"

using namespace engine;

namespace {

constexpr const char* kFerris = "/Park/Area1/Rides/FerrisWheel";

class ParkLevels : public RealParkWorld {
protected:
    static void SetBalance(float dollars) {
        Prefs::SetFloat("CurrentMoney", dollars);
        Prefs::Save();
    }
    std::string TextAt(const std::string& path) { return Object(path).GetComponent<Text>()->GetText(); }
    static std::string Zone() { return std::string(kFerris) + "/OperationLevel"; }
    float Fill() { return Object(Zone() + "/Fill").GetComponent<Image>()->FillAmount(); }
    int StoredLevel() const { return Prefs::GetInt("RideLevelFerrisWheel", 1); }
};

}  // namespace

TEST_F(ParkLevels, ALevelAtTheWheelRaisesItsFareOnceAVisitAndStandsAfterARestart) {
    SaveManagedWheel();
    Prefs::SetFloat("CurrentMoney", 249999.0f);  // a dollar short of the first level
    LoadPark();
    ASSERT_TRUE(RunUntil([&] { return Object(Zone()).ActiveInHierarchy(); }, 3));
    EXPECT_EQ(TextAt(Zone() + "/Cost"), "$0.25M");
    EXPECT_EQ(TextAt(Zone() + "/Sign"), "+15% FARE");
    EXPECT_EQ(TextAt(std::string(kFerris) + "/Stats/Level"), "Lv 1");
    EXPECT_EQ(TextAt(std::string(kFerris) + "/Stats/Fare"), "Fare $400");

    // Short of the price: the keeper stands on the zone, its circle stays
    // empty, he is told so, and nothing is paid.
    const size_t failures = services.haptics->Count(HapticKind::Failure);
    ASSERT_TRUE(WalkTo(Zone()));
    world->RunSeconds(2);
    EXPECT_FLOAT_EQ(Fill(), 0.0f);
    EXPECT_EQ(StoredLevel(), 1);
    EXPECT_GT(services.haptics->Count(HapticKind::Failure), failures);

    // Off the zone, money enough for several levels, and on again: one level.
    ASSERT_TRUE(WalkTo(std::string(kFerris) + "/Pile"));
    SetBalance(2000000.0f);
    const float before = Balance();
    ASSERT_TRUE(WalkTo(Zone()));
    ASSERT_TRUE(RunUntil([&] { return StoredLevel() == 2; }, 3));
    EXPECT_FLOAT_EQ(Balance(), before - 250000.0f);
    EXPECT_EQ(TextAt(std::string(kFerris) + "/Stats/Fare"), "Fare $460");
    EXPECT_EQ(TextAt(std::string(kFerris) + "/Stats/Level"), "Lv 2");
    EXPECT_EQ(TextAt(Zone() + "/Cost"), "$0.29M");  // 292,500
    // Standing on, the keeper buys no second level.
    world->RunSeconds(4);
    EXPECT_EQ(StoredLevel(), 2);
    EXPECT_TRUE(Object(Zone()).ActiveInHierarchy());

    Restart();
    RideManager& wheel = Station(kFerris);
    EXPECT_EQ(StoredLevel(), 2);
    EXPECT_EQ(wheel.Level(), 2);
    EXPECT_EQ(wheel.Fare(), 460);
    ASSERT_TRUE(RunUntil([&] { return Object(Zone()).ActiveInHierarchy(); }, 3));
    EXPECT_EQ(TextAt(std::string(kFerris) + "/Stats/Fare"), "Fare $460");
    EXPECT_EQ(TextAt(std::string(kFerris) + "/Stats/Level"), "Lv 2");
    EXPECT_EQ(TextAt(Zone() + "/Cost"), "$0.29M");
}

// A park with every ride, seat and manager bought still has something to buy:
// the next goal names the cheapest level, and every ride offers one.
TEST_F(ParkLevels, AFinishedParkStillOffersLevelsAndTheNextGoalNamesOne) {
    SaveFinishedPark(true, true);
    Prefs::SetInt("BuiltFountain", 1);
    Prefs::SetInt("CurrentManagerIndex", 6);
    Prefs::SetFloat("CurrentMoney", 300000.0f);
    LoadPark();
    // Each ride stands again within two seconds, its level zone with it.
    auto levelZonesShown = [&] {
        for (const char* ride : kRides)
            if (!Object(std::string(ride) + "/OperationLevel").ActiveInHierarchy()) return false;
        return true;
    };
    ASSERT_TRUE(RunUntil(levelZonesShown, 3));
    EXPECT_FALSE(Object("/Park/Area1/Rides/Fountain/OperationLevel").ActiveInHierarchy());
    NextGoal* goal = world->FindObjectOfType<NextGoal>();
    ASSERT_NE(goal, nullptr);
    ASSERT_TRUE(RunUntil([&] { return goal->CurrentKind() == NextGoal::Kind::Purchase; }, 5));
    EXPECT_EQ(goal->Line(), "Raise a ride: $0.25M");
    ASSERT_NE(goal->GoalZone(), nullptr);
    EXPECT_EQ(goal->GoalZone()->Name(), "OperationLevel");
}
