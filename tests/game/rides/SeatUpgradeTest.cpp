// Seat upgrades: a built ride with a manager offers one more seat at a time,
// at the next price of its table, until maxSeats; what was bought is stored
// and stands again at the next start.
#include <gtest/gtest.h>

#include "RideScene.h"

using namespace ridetest;

namespace {
StationOptions Upgradable(const char* name) {
    return {.name = name, .seats = 2, .fare = 25, .upgradeCosts = {6000, 9000}, .maxSeats = 4};
}
void SaveManagedRide(const std::string& name) {
    Prefs::SetInt("Built" + name, 1);
    Prefs::SetInt("hasManager" + name, 1);
}
}  // namespace

TEST_F(RideScene, TheUpgradeZoneShowsOnlyWhileAManagedRideHasASeatToAdd) {
    MakeCrowd({});
    SaveManagedRide("Managed");
    Prefs::SetInt("BuiltKeeper", 1);
    SaveManagedRide("Full");
    Prefs::SetInt("SeatUpgradesFull", 2);
    Station unbought = MakeStation(Upgradable("Unbought"));
    Station keeperDriven = MakeStation(Upgradable("Keeper"));
    Station managed = MakeStation(Upgradable("Managed"));
    Station full = MakeStation(Upgradable("Full"));
    RunFor(2.0);  // raised again and its stats shown
    EXPECT_FALSE(unbought.upgradeZone->ActiveSelf());
    EXPECT_FALSE(keeperDriven.upgradeZone->ActiveSelf());
    EXPECT_TRUE(managed.upgradeZone->ActiveSelf());
    EXPECT_EQ(managed.upgradeCost->GetText(), "$6K");
    EXPECT_FALSE(full.upgradeZone->ActiveSelf());
    EXPECT_FALSE(full.rm->StartUpgradeSeats());

    // A manager hired brings the zone with it.
    keeperDriven.rm->AddManager();
    EXPECT_TRUE(keeperDriven.upgradeZone->ActiveSelf());
    EXPECT_EQ(keeperDriven.upgradeCost->GetText(), "$6K");
}

TEST_F(RideScene, EachUpgradeAddsASeatAtTheNextPriceUntilTheLast) {
    MakeCrowd({});
    SaveManagedRide("Ferris");
    SetBalance(20000);
    Station s = MakeStation(Upgradable("Ferris"));
    RunFor(2.0);
    ASSERT_TRUE(s.upgradeZone->ActiveSelf());
    EXPECT_EQ(s.seats->GetText(), "Strength 0/2");

    ASSERT_TRUE(s.rm->StartUpgradeSeats());
    EXPECT_FALSE(s.rm->StartUpgradeSeats());  // entering again without leaving
    RunFor(0.5);
    EXPECT_NEAR(s.fillUpgrade->FillAmount(), 0.0625f, 0.02f);
    EXPECT_FLOAT_EQ(Balance(), 20000.0f);
    ASSERT_TRUE(StepUntil([&] { return Balance() == 14000.0f; }, 0.6));
    // Paid, stored in the same step, and shown.
    EXPECT_EQ(Prefs::GetInt("SeatUpgradesFerris", 0), 1);
    EXPECT_EQ(s.rm->currentSeats, 3);
    EXPECT_EQ(s.seats->GetText(), "Strength 0/3");
    EXPECT_EQ(s.rm->usersInSeat.size(), 3u);
    EXPECT_TRUE(s.addedLooks[0]->ActiveSelf());
    EXPECT_FALSE(s.addedLooks[1]->ActiveSelf());
    EXPECT_NE(FindAttribution("Add_Seat_to_Ferris"), nullptr);
    // The zone stays with the next price, and sells it only on the next
    // visit.
    EXPECT_TRUE(s.upgradeZone->ActiveSelf());
    EXPECT_EQ(s.upgradeCost->GetText(), "$9K");
    EXPECT_FLOAT_EQ(s.fillUpgrade->FillAmount(), 0.0f);
    EXPECT_FALSE(s.rm->StartUpgradeSeats());
    s.rm->CancelUpgradeSeats();

    // Short of the next price: refused, the circle stays empty.
    SetBalance(8999);
    EXPECT_FALSE(s.rm->StartUpgradeSeats());
    RunFor(1.1);
    EXPECT_FLOAT_EQ(s.fillUpgrade->FillAmount(), 0.0f);

    SetBalance(9000);
    ASSERT_TRUE(s.rm->StartUpgradeSeats());
    ASSERT_TRUE(StepUntil([&] { return Balance() == 0.0f; }, 1.1));
    EXPECT_EQ(s.rm->currentSeats, 4);
    EXPECT_EQ(s.seats->GetText(), "Strength 0/4");
    EXPECT_FALSE(s.upgradeZone->ActiveSelf());  // maxSeats reached
    SetBalance(100000);
    EXPECT_FALSE(s.rm->StartUpgradeSeats());
}

// A seat bought while a full load waits to start, rides or unloads joins
// when the cycle is over: no visitor is called to a ride that leaves
// without him.
TEST_F(RideScene, ASeatBoughtDuringACycleJoinsWhenTheCycleIsOver) {
    std::vector<ParkUser*> visitors = PlaceVisitors(3);
    MakeCrowd(visitors);
    Prefs::SetInt("hasManagerCups", 1);
    SetBalance(6000);
    Station s = MakeStation(
        {.name = "Cups", .seats = 1, .builtRequire = false, .upgradeCosts = {6000}, .maxSeats = 2});
    world.Step();
    // The first call comes after the set-up's few seconds, and the walk
    // from the idle point takes 20-30 s however the crowd's draws fall.
    ASSERT_TRUE(StepUntil([&] { return s.rm->rideUsers.size() == 1; }, 45));
    ASSERT_TRUE(s.rm->StartUpgradeSeats());
    ASSERT_TRUE(StepUntil([&] { return Balance() == 0.0f; }, 1.1));
    EXPECT_EQ(s.rm->currentSeats, 1);
    ASSERT_TRUE(StepUntil([&] { return s.rm->rideStart; }, 1.6));
    RunFor(3);
    EXPECT_EQ(s.rm->occupiedSeats, 1);  // nobody called while it rides
    s.rm->StopRide();
    ASSERT_TRUE(StepUntil([&] { return !s.rm->rideStart; }, 16));
    EXPECT_EQ(s.rm->currentSeats, 2);
    EXPECT_EQ(s.seats->GetText(), "Strength 0/2");
    EXPECT_TRUE(s.addedLooks[0]->ActiveSelf());
    ASSERT_TRUE(StepUntil([&] { return s.rm->occupiedSeats == 2; }, 3));
}

TEST_F(RideScene, BoughtSeatsStandFromTheStart) {
    std::vector<ParkUser*> visitors = PlaceVisitors(1);
    MakeCrowd(visitors);
    SaveManagedRide("Ferris");
    SaveManagedRide("Greedy");
    Prefs::SetInt("SeatUpgradesFerris", 1);
    Prefs::SetInt("SeatUpgradesGreedy", 9);  // more than the ride offers
    Station s = MakeStation(Upgradable("Ferris"));
    Station greedy = MakeStation(Upgradable("Greedy"));
    // Before the first frame: the seat count every later step reads.
    EXPECT_EQ(s.rm->currentSeats, 3);
    EXPECT_EQ(s.rm->usersInSeat.size(), 3u);
    EXPECT_TRUE(s.addedLooks[0]->ActiveSelf());
    EXPECT_FALSE(s.addedLooks[1]->ActiveSelf());
    EXPECT_EQ(greedy.rm->currentSeats, 4);
    EXPECT_EQ(greedy.rm->SeatUpgrades(), 2);
    RunFor(2.0);
    EXPECT_EQ(s.seats->GetText(), "Strength 0/3");
    EXPECT_EQ(s.upgradeCost->GetText(), "$9K");
    // The crowd hears of the scene's seats; the bought ones bring their
    // visitors of themselves, as they did when they were bought.
    ASSERT_TRUE(StepUntil([&] { return crowd->TotalRidesSeats == 4; }, 6.0));
    // A restore is no purchase.
    EXPECT_FLOAT_EQ(Balance(), 15000.0f);
    EXPECT_EQ(FindAttribution("Add_Seat_to_Ferris"), nullptr);
}
