/*
 * Follows a manager's hire from the offer to its effect on the ride. The fixture builds the hire
 * zone, its fill bar, the price label and the notice, and each test passes in the stations in the
 * order they are to be considered. Starting a hire only begins a wait of about a second; the money
 * is taken and the manager placed at its end, so the balance matters at both moments. Stored
 * values named after a station mark it as bought.
 */
#include <gtest/gtest.h>

#include "RideScene.h"

using namespace ridetest;

namespace {
class HireScene : public RideScene {
protected:
    // The order of `stations` becomes the order in which rides are offered a manager. References
    // are all set before construction ends, and the result comes from instance(), so a test works
    // on the registered manager.
    HireManager& MakeHire(const std::vector<RideManager*>& stations) {
        world.BeginConstruction();
        GameObject& go = world.CreateGameObject("Hire");
        HireManager& h = go.AddComponent<HireManager>();
        h.rides.assign(stations.begin(), stations.end());
        zone = &Child("OperationAddManager", go.GetTransform(), false);
        fill = &Child("Fill", zone->GetTransform()).AddComponent<Image>();
        fill->SetFillAmount(0.0f);
        h.upgradeOperation = zone;
        h.imgFillStart = fill;
        h.managerCost = &Child("Cost", zone->GetTransform()).AddComponent<Text>();
        panel = &Child("NoticePanel", go.GetTransform(), false);
        h.notifyAddedManager = &Child("Notice", panel->GetTransform()).AddComponent<Text>();
        world.EndConstruction();
        return *HireManager::instance();
    }
    GameObject* zone = nullptr;
    GameObject* panel = nullptr;
    Image* fill = nullptr;
};
}  // namespace

// The price is the number of the coming hire times 15000 for the first four and times 35000 after
// that: with four hired before, 5 x 35000 = 175000.
TEST_F(HireScene, PriceGrowsWithEveryHireAndJumpsAfterTheFourth) {
    HireManager& h = MakeHire({});
    const int prices[] = {15000, 30000, 45000, 60000, 175000, 210000};
    for (int n = 0; n < 6; ++n) {
        h.SetTotalManagers(n);
        EXPECT_EQ(h.HirePrice(), prices[n]) << n << " hired before";
    }
    // The count is stored as it is set, so the last round leaves 5.
    EXPECT_EQ(Prefs::GetInt("CurrentManagerIndex", 0), 5);
}

TEST_F(HireScene, HireGoesToTheFirstListedBoughtRideWithoutManager) {
    SetBalance(100000);
    // Second is both created and bought before First, so only the list handed to MakeHire can put
    // First ahead.
    Station unbought = MakeStation({.name = "Unbought", .at = {-20, 0, 0}});
    Station second = MakeStation({.name = "Second", .builtRequire = false, .at = {10, 0, 0}});
    Station first = MakeStation({.name = "First", .builtRequire = false, .at = {20, 0, 0}});
    Prefs::SetInt("BuiltSecond", 1);  // bought earlier than First
    Prefs::SetInt("BuiltFirst", 1);
    HireManager& h = MakeHire({unbought.rm, first.rm, second.rm});
    world.Step();  // the money account's start offers the hire
    EXPECT_TRUE(zone->ActiveSelf());
    EXPECT_EQ(h.managerCost->GetText(), "$15K");

    ASSERT_TRUE(h.StartAddingManager());
    ASSERT_TRUE(StepUntil([&] { return first.rm->hasManager(); }, 1.1));
    EXPECT_FALSE(second.rm->hasManager());
    EXPECT_FALSE(unbought.rm->hasManager());
    EXPECT_TRUE(first.managerOn->ActiveSelf());
    EXPECT_TRUE(first.managerModel->ActiveSelf());
    // The price for no earlier hires, 15000, is taken from 100000.
    EXPECT_FLOAT_EQ(Balance(), 85000.0f);
    EXPECT_EQ(h.TotalManagers(), 1);
    EXPECT_EQ(gm->CurrentLevel(), 1);  // hiring is no level step
    EXPECT_NE(FindAttribution("Add_Manager_to_First"), nullptr);
    EXPECT_FALSE(zone->ActiveSelf());
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_EQ(h.notifyAddedManager->GetText(), "Manager Hired For Ride 1");
    h.CancelStartAddingManager();  // the keeper walks off after the hire

    // The notice closes about 4 s after the hire, while the offer stays away until 7 s.
    RunFor(4.05);
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_FALSE(zone->ActiveSelf());
    RunFor(3.0);  // 7 s after the hire the offer comes back at the next price
    EXPECT_TRUE(zone->ActiveSelf());
    EXPECT_EQ(h.managerCost->GetText(), "$30K");

    ASSERT_TRUE(h.StartAddingManager());
    RunFor(1.05);
    EXPECT_TRUE(second.rm->hasManager());
    EXPECT_EQ(h.notifyAddedManager->GetText(), "Manager Hired For Ride 2");
    RunFor(7.1);
    // The second hire leaves 55000, enough for the next price of 45000, so it is not money that
    // keeps the offer away. The unbought ride does not count as a candidate.
    EXPECT_FALSE(zone->ActiveSelf());  // nobody left to manage
    EXPECT_FALSE(h.StartAddingManager());
}

TEST_F(HireScene, RefusedOrDroppedWhenTheMoneyIsShort) {
    SetBalance(14999);
    Station a = MakeStation({.name = "A", .builtRequire = false});
    Station b = MakeStation({.name = "B", .builtRequire = false, .at = {10, 0, 0}});
    Prefs::SetInt("BuiltA", 1);
    Prefs::SetInt("BuiltB", 1);
    HireManager& h = MakeHire({a.rm, b.rm});
    world.Step();
    EXPECT_TRUE(zone->ActiveSelf());  // shown whether or not it is affordable
    EXPECT_FALSE(h.StartAddingManager());
    // A balance of exactly 15000 is enough to start.
    money->AddMoney(1);
    ASSERT_TRUE(h.StartAddingManager());
    RunFor(0.5);
    // Spending 100 halfway through the wait leaves 14900, so the hire that was allowed to start
    // fails when it comes to pay.
    ASSERT_TRUE(money->Buy(100));
    RunFor(0.6);
    // Both candidates were tried at the same price; nothing was hired.
    EXPECT_EQ(HapticsOf(HapticKind::Failure), 2);
    EXPECT_EQ(h.TotalManagers(), 0);
    EXPECT_FALSE(a.rm->hasManager());
    // A failed hire leaves the offer open, with the bar still full from the finished wait.
    EXPECT_TRUE(zone->ActiveSelf());
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1.0f);
}

TEST_F(HireScene, HiringForAWaitingRideStartsItByItself) {
    SetBalance(20000);
    std::vector<ParkUser*> visitors = PlaceVisitors(1);
    MakeCrowd(visitors);
    // With a single seat, one visitor fills the ride, and the zone where the keeper would start it
    // opens.
    Station s = MakeStation({.seats = 1, .builtRequire = false});
    Prefs::SetInt("BuiltFerris", 1);
    HireManager& h = MakeHire({s.rm});
    world.Step();
    visitors[0]->SetState(UserState::goingToRide);
    s.rm->SitRide(*visitors[0]);
    ASSERT_TRUE(s.startZone->ActiveSelf());
    ASSERT_TRUE(h.StartAddingManager());
    ASSERT_TRUE(StepUntil([&] { return s.rm->hasManager(); }, 1.1));
    // The manager takes over the waiting start, so the keeper's zone closes with the hire.
    EXPECT_FALSE(s.startZone->ActiveSelf());
    const double hired = Now();
    ASSERT_TRUE(StepUntil([&] { return s.rm->rideStart; }, 1.6));
    // The ride does not start in the same moment as the hire: at least half a second passes, and
    // at most 1.6 s.
    EXPECT_GE(Now() - hired, 0.5);
    EXPECT_EQ(HapticsOf(HapticKind::Selection), 0);  // a managed start
}
