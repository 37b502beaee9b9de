// Ride levels: a ride that stands offers its next level at its level zone,
// one level a visit; each level raises the fare by a share and costs more
// than the last; the level is stored with the ride and stands again at the
// next start.
#include <gtest/gtest.h>

#include <limits>

#include "RideScene.h"

using namespace ridetest;

namespace {
// Fare $100, first level $5K, each level +20% fare and 1.5 times the price.
StationOptions Levelled(const char* name, int maxLevel = 0) {
    return {.name = name,
            .seats = 2,
            .fare = 100,
            .levelCost = 5000,
            .levelCostGrowth = 1.5f,
            .levelFareGrowth = 0.2f,
            .maxLevel = maxLevel};
}
}  // namespace

TEST_F(RideScene, TheLevelZoneShowsOnceTheRideStandsAndEachLevelRaisesTheFareAtAGrowingPrice) {
    std::vector<ParkUser*> visitors = PlaceVisitors(1);
    MakeCrowd(visitors);
    Prefs::SetInt("BuiltFerris", 1);
    SetBalance(20000);
    Station unbought = MakeStation(Levelled("Unbought"));
    Station s = MakeStation(Levelled("Ferris"));
    EXPECT_EQ(s.levelGain->GetText(), "+20% FARE");
    EXPECT_EQ(s.level->GetText(), "Lv 1");
    RunFor(2.0);  // raised again, its stats shown
    EXPECT_FALSE(unbought.levelZone->ActiveSelf());
    EXPECT_FALSE(unbought.rm->StartLevelUp());
    ASSERT_TRUE(s.levelZone->ActiveSelf());
    EXPECT_EQ(s.levelCost->GetText(), "$5K");
    EXPECT_EQ(s.fare->GetText(), "Fare $100");

    ASSERT_TRUE(s.rm->StartLevelUp());
    RunFor(0.5);
    EXPECT_NEAR(s.fillLevel->FillAmount(), 0.0625f, 0.02f);
    EXPECT_FLOAT_EQ(Balance(), 20000.0f);
    ASSERT_TRUE(StepUntil([&] { return Balance() == 15000.0f; }, 0.6));
    // Paid and stored in the same step, and shown: the fare, the level and
    // the next price; the zone stays, its circle empty.
    EXPECT_EQ(Prefs::GetInt("RideLevelFerris", 0), 2);
    EXPECT_EQ(s.rm->Fare(), 120);
    EXPECT_EQ(s.fare->GetText(), "Fare $120");
    EXPECT_EQ(s.level->GetText(), "Lv 2");
    EXPECT_EQ(s.levelCost->GetText(), "$8K");  // 7500, shown like every price
    EXPECT_TRUE(s.levelZone->ActiveSelf());
    EXPECT_FLOAT_EQ(s.fillLevel->FillAmount(), 0.0f);
    EXPECT_EQ(HapticsOf(HapticKind::Success), 1);
    EXPECT_NE(FindAttribution("Level_2_Ferris"), nullptr);

    // One level a visit: standing on, the keeper buys nothing more.
    EXPECT_FALSE(s.rm->StartLevelUp());
    RunFor(1.5);
    EXPECT_FLOAT_EQ(Balance(), 15000.0f);
    // Off and on again: the next level, at its price, compounding the fare.
    s.rm->CancelLevelUp();
    ASSERT_TRUE(s.rm->StartLevelUp());
    ASSERT_TRUE(StepUntil([&] { return Balance() == 7500.0f; }, 1.1));
    EXPECT_EQ(s.fare->GetText(), "Fare $144");
    EXPECT_EQ(s.level->GetText(), "Lv 3");
    EXPECT_EQ(s.levelCost->GetText(), "$11K");  // 11250

    // A visitor who boards now pays the fare of the level.
    ASSERT_TRUE(StepUntil([&] { return !s.rm->rideUsers.empty(); }, 30));
    EXPECT_FLOAT_EQ(s.pile->money, 144.0f);
}

TEST_F(RideScene, ALevelTheBalanceDoesNotCoverIsRefusedAndTheLastLevelClosesTheZone) {
    MakeCrowd({});
    Prefs::SetInt("BuiltFerris", 1);
    SetBalance(4999);
    Station s = MakeStation(Levelled("Ferris", 3));
    RunFor(2.0);
    ASSERT_TRUE(s.levelZone->ActiveSelf());
    EXPECT_FALSE(s.rm->StartLevelUp());
    RunFor(1.1);
    EXPECT_FLOAT_EQ(s.fillLevel->FillAmount(), 0.0f);
    EXPECT_EQ(Prefs::GetInt("RideLevelFerris", 1), 1);

    // The balance falls during the fill: nothing is bought, and the circle
    // stays full until the keeper leaves.
    s.rm->CancelLevelUp();
    SetBalance(5000);
    ASSERT_TRUE(s.rm->StartLevelUp());
    RunFor(0.5);
    SetBalance(100);
    RunFor(0.6);
    EXPECT_FLOAT_EQ(Balance(), 100.0f);
    EXPECT_EQ(s.level->GetText(), "Lv 1");
    EXPECT_FLOAT_EQ(s.fillLevel->FillAmount(), 1.0f);
    s.rm->CancelLevelUp();

    // Up to the last level: then the zone goes and nothing more is offered.
    SetBalance(100000);
    for (int bought = 0; bought < 2; ++bought) {
        s.rm->CancelLevelUp();
        ASSERT_TRUE(s.rm->StartLevelUp());
        RunFor(1.1);
    }
    EXPECT_EQ(s.level->GetText(), "Lv 3");
    EXPECT_FLOAT_EQ(Balance(), 100000.0f - 5000.0f - 7500.0f);
    EXPECT_FALSE(s.levelZone->ActiveSelf());
    EXPECT_EQ(s.rm->NextLevelPrice(), -1);
    s.rm->CancelLevelUp();
    EXPECT_FALSE(s.rm->StartLevelUp());
}

TEST_F(RideScene, TheStoredLevelStandsFromTheStart) {
    MakeCrowd({});
    Prefs::SetInt("BuiltFerris", 1);
    Prefs::SetInt("RideLevelFerris", 3);
    Prefs::SetInt("BuiltCapped", 1);
    Prefs::SetInt("RideLevelCapped", 9);  // beyond the ride's last level
    Prefs::SetInt("RideLevelBroken", -4);
    Station s = MakeStation(Levelled("Ferris"));
    Station capped = MakeStation(Levelled("Capped", 5));
    Station broken = MakeStation({.name = "Broken", .builtRequire = false, .levelCost = 5000});
    // Before the first frame: the fare a boarding visitor pays.
    EXPECT_EQ(s.rm->Fare(), 144);
    EXPECT_EQ(s.level->GetText(), "Lv 3");
    EXPECT_EQ(capped.rm->Level(), 5);
    EXPECT_EQ(broken.rm->Level(), 1);
    RunFor(2.0);
    EXPECT_EQ(s.fare->GetText(), "Fare $144");
    EXPECT_EQ(s.levelCost->GetText(), "$11K");  // 11250
    EXPECT_FALSE(capped.levelZone->ActiveSelf());
    EXPECT_TRUE(broken.levelZone->ActiveSelf());
    // A restore is no purchase.
    EXPECT_FLOAT_EQ(Balance(), 15000.0f);
}

// The series go on in whole dollars (halves up), each step multiplied out,
// until a price would pass the largest amount the game deals in.
TEST_F(RideScene, FaresAndPricesCompoundLevelByLevel) {
    MakeCrowd({});
    Station s = MakeStation({.name = "Wheel",
                             .fare = 25,
                             .builtRequire = false,
                             .levelCost = 250000,
                             .levelCostGrowth = 1.17f,
                             .levelFareGrowth = 0.15f});
    struct Case {
        int level;
        int64_t fare, price;
    } cases[] = {
        {1, 25, 250000}, {2, 29, 292500}, {3, 33, 342225}, {10, 88, 1027100}, {40, 5823, 114074348},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(s.rm->FareAtLevel(c.level), c.fare);
        EXPECT_EQ(s.rm->LevelPrice(c.level), c.price);
    }
    EXPECT_GT(s.rm->LevelPrice(100), std::numeric_limits<int>::max());  // beyond an int: still on offer
    EXPECT_EQ(s.rm->LevelPrice(200), -1);
    EXPECT_EQ(s.rm->FareAtLevel(400), RideManager::kMaxAmount);
}
