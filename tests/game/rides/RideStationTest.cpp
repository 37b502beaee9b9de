/*
 * Follows a ride station from its creation to its first called visitors. The stations are built by
 * MakeStation, the crowd by MakeCrowd, and time moves only when a test steps the world. Stored
 * Prefs keys made from the station's name decide whether a ride is already bought or managed, so
 * tests that need such a state write the keys before they create the station. The timing checks
 * use windows, not exact moments, because the restore and the first call do not fall on a fixed
 * frame.
 */
#include <gtest/gtest.h>

#include "RideScene.h"
#include "runtime/ComponentRegistry.h"

using namespace ridetest;

// No frame runs in this test, so everything it checks must be done by the time MakeStation
// returns.
TEST_F(RideScene, CreationShowsPricesAndClaimsTheBoardingZone) {
    Station a = MakeStation({.name = "Ferris", .cost = 15000});
    Station b = MakeStation({.name = "Coaster", .cost = 250000, .at = {20, 0, 0}});
    EXPECT_EQ(a.rm->rideName, "Ferris");
    EXPECT_EQ(a.buildCost->GetText(), "$15K");
    EXPECT_EQ(b.buildCost->GetText(), "$0.25M");
    // The zone's Operation has to know its ride, and the ride has to know the point where visitors
    // board; both directions of the link are checked here.
    EXPECT_EQ(a.pointOp->ride.Get(), a.rm);
    EXPECT_EQ(a.rm->rideGate.Get(), a.gate);
    EXPECT_EQ(a.rm->txtStatSeats.Get(), a.seats);
    EXPECT_EQ(a.rm->moneyColl.Get(), a.pile);
    EXPECT_EQ(a.rm->Boarding()->BoardingPoint(), a.pointIn);
    // No manager: the "not available" marker shows, the figure stays as the scene has it.
    EXPECT_FALSE(a.managerOn->ActiveSelf());
    EXPECT_TRUE(a.managerOff->ActiveSelf());
    EXPECT_FALSE(a.managerModel->ActiveSelf());
}

// A station marked withoutManager stores the manager flag itself during creation. The key is
// absent beforehand, so reading 1 with a default of 0 proves the write.
TEST_F(RideScene, ManagedFromTheStartWritesItsFlagAtEveryCreation) {
    Station s = MakeStation({.name = "Boat", .withoutManager = true, .builtRequire = false});
    EXPECT_EQ(Prefs::GetInt("hasManagerBoat", 0), 1);
    EXPECT_TRUE(s.rm->hasManager());
    EXPECT_TRUE(s.managerOn->ActiveSelf());
    EXPECT_FALSE(s.managerOff->ActiveSelf());
    EXPECT_TRUE(s.managerModel->ActiveSelf());
}

// The keys are "Built" and "hasManager" followed by the station's name. Flags stored under another
// name must not leak into this station, and the name used at creation stays in force afterwards.
TEST_F(RideScene, StoredKeysFollowTheNameAtCreation) {
    Prefs::SetInt("BuiltOldName", 1);
    Prefs::SetInt("hasManagerOldName", 1);
    Station s = MakeStation({.name = "NewName"});
    EXPECT_FALSE(s.rm->isBuilt());
    EXPECT_FALSE(s.rm->hasManager());
    s.rm->SetIsBuilt(true);
    EXPECT_EQ(Prefs::GetInt("BuiltNewName", 0), 1);
    // Renaming the object later does not move the station's keys.
    s.rm->GetGameObject().SetName("Other");
    EXPECT_TRUE(s.rm->isBuilt());
}

TEST_F(RideScene, UnboughtStationWaitsForItsPurchase) {
    MakeCrowd({});
    Station s = MakeStation();
    // Twelve seconds is longer than a bought ride needs to reach its first call, which comes
    // within about 8.7 seconds, so the zeros below do not merely mean that it is too early.
    RunFor(12);
    EXPECT_FALSE(s.rm->IsSetUp());
    EXPECT_EQ(crowd->TotalRidesSeats, 0);
    EXPECT_TRUE(s.tent->GetGameObject().ActiveSelf());
    EXPECT_FALSE(s.stats->ActiveSelf());
    EXPECT_EQ(gm->CurrentLevel(), 1);
}

// A ride whose "Built" key is set is raised again without payment. First the tent and the build
// zone go, then the crowd learns of the seats, and then visitors are called; each stage is waited
// for in that order.
TEST_F(RideScene, BoughtRideIsRaisedAgainAndCallsItsFirstVisitors) {
    Prefs::SetInt("BuiltFerris", 1);
    std::vector<ParkUser*> visitors = PlaceVisitors(4);
    MakeCrowd(visitors);
    Station s = MakeStation();
    // Both objects are destroyed during the restore. A Ref turns false when that happens, whereas
    // the plain pointers in the Station would dangle.
    Ref<GameObject> tent(s.tent->GetGameObject());
    Ref<GameObject> zone(*s.buildZone);
    const double start = Now();
    ASSERT_TRUE(StepUntil([&] { return !tent; }, 1.2));
    const double restored = Now() - start;
    // The restore may take from 0.25 to 1 second, and three frames of 1/60 second are allowed on
    // top, so the latest accepted moment is 1.05 seconds.
    EXPECT_GE(restored, 0.25);
    EXPECT_LE(restored, 1.0 + 3.0 / 60.0);
    EXPECT_FALSE(zone);  // the build zone goes in the same frame
    EXPECT_TRUE(s.mainPart->GetGameObject().ActiveSelf());
    EXPECT_TRUE(s.rm->IsSetUp());
    EXPECT_EQ(s.fare->GetText(), "Fare $25");
    EXPECT_EQ(s.seats->GetText(), "Strength 0/4");

    ASSERT_TRUE(StepUntil([&] { return crowd->TotalRidesSeats == 4; }, 6.0));
    ASSERT_TRUE(StepUntil([&] { return s.rm->occupiedSeats > 0; }, 3.0));
    const double firstCall = Now() - start;
    // Measured from creation, not from the restore. The upper bound is 8.7 seconds plus two
    // frames, about 8.73.
    EXPECT_GE(firstCall, 6.95);
    EXPECT_LE(firstCall, 8.7 + 2.0 / 60.0);
    EXPECT_EQ(s.rm->occupiedSeats, 4);
    for (ParkUser* v : visitors) {
        EXPECT_EQ(v->getState(), UserState::goingToRide);
        EXPECT_EQ(v->Target(), s.pointIn);
    }
    // A restore is no purchase: level, balance and events stay as they were.
    EXPECT_EQ(gm->CurrentLevel(), 1);
    EXPECT_FLOAT_EQ(Balance(), 15000.0f);
    EXPECT_EQ(HapticsOf(HapticKind::Success), 0);
}

// The stored 10 and the scene's 2 differ on purpose. The crowd's total takes the stored number,
// while the calls stop at the two seats the ride really has, although four visitors stand idle.
TEST_F(RideScene, StoredSeatCountIsOnlyWhatTheCrowdIsTold) {
    Prefs::SetInt("CurrentSeatsCups", 10);
    std::vector<ParkUser*> visitors = PlaceVisitors(4);
    MakeCrowd(visitors);
    Station s = MakeStation({.name = "Cups", .seats = 2, .builtRequire = false});
    RunFor(10);
    EXPECT_EQ(crowd->TotalRidesSeats, 10);
    EXPECT_EQ(s.rm->occupiedSeats, 2);
    int called = 0;
    for (ParkUser* v : visitors) called += v->getState() == UserState::goingToRide ? 1 : 0;
    EXPECT_EQ(called, 2);
}

TEST_F(RideScene, CallsOnlyForFreeSeatsAndOnlyAsManyAsWereSent) {
    std::vector<ParkUser*> visitors = PlaceVisitors(5);
    // Two are riding elsewhere (inactive), so only three are idle and free.
    visitors[0]->GetGameObject().SetActive(false);
    visitors[1]->GetGameObject().SetActive(false);
    // Of five visitors two are inactive and this one is busy, so two are left to call. With four
    // seats free, the first call must therefore claim two and not four.
    visitors[4]->SetState(UserState::busy);
    MakeCrowd(visitors);
    Station s = MakeStation({.seats = 4, .builtRequire = false});
    ASSERT_TRUE(StepUntil([&] { return s.rm->occupiedSeats > 0; }, 9.0));
    EXPECT_EQ(s.rm->occupiedSeats, 2);
    visitors[0]->GetGameObject().SetActive(true);
    visitors[1]->GetGameObject().SetActive(true);
    RunFor(1.8);  // one call interval at most
    EXPECT_EQ(s.rm->occupiedSeats, 4);
    // Every seat is claimed: a visitor free from now on is not called.
    visitors[4]->SetState(UserState::idle);
    // Five seconds spans more than two call intervals, so a call for the now idle visitor would
    // have shown up.
    RunFor(5);
    EXPECT_EQ(s.rm->occupiedSeats, 4);
    EXPECT_EQ(visitors[4]->getState(), UserState::idle);
}

// Scene files refer to types and fields by these strings, so renaming one in the registry breaks
// loading even though the code still compiles. Add a field here when scene files come to depend on
// it.
TEST_F(RideScene, RegisteredUnderTheGamesNames) {
    struct Expect {
        const char* type;
        std::vector<const char*> fields;
    };
    const std::vector<Expect> table = {
        {"RideSetup",
         {"camManual", "imgFillBuild", "imgFillStart", "imgFillUpdateSeats", "imgFillUpdateFare",
          "txtStatSeats", "txtStatFare", "pointIn", "pointOut", "moneyColl", "statsObj", "moneyPickObj",
          "txtManagerAvailable", "txtManagerNotAvailable", "modelManager", "txtBuildCost", "gate"}},
        {"RideManager",
         {"rideName", "rideBuildCost", "rideFare", "ride", "buildTentObj", "buildRideMain", "buildMeshMain",
          "buildRideChilds", "ease", "usersInSeat", "maxSeats", "currentSeats", "occupiedSeats", "rideSetup",
          "isWithoutManager", "isBuiltRequire", "isOnlyForBuild", "isChest", "chest"}},
        {"HireManager", {"rides", "upgradeOperation", "imgFillStart", "managerCost", "notifyAddedManager"}},
        {"UnLockNewPart", {"imgFillStart", "operationObjs", "cost", "isUserPointExpand"}},
    };
    for (const Expect& e : table) {
        const ComponentType* type = ComponentRegistry::Find(e.type);
        // Must stop the test, since the type is dereferenced for every field below.
        ASSERT_NE(type, nullptr) << e.type;
        for (const char* f : e.fields) EXPECT_NE(type->FindField(f), nullptr) << e.type << "." << f;
    }
    EXPECT_TRUE(ComponentRegistry::Find("RideManager")->IsA(RideZoneTarget::StaticType()));
    EXPECT_TRUE(ComponentRegistry::Find("UnLockNewPart")->IsA(UnlockZoneTarget::StaticType()));
    EXPECT_TRUE(ZoneTargetSlot<HireZoneTarget>::IsInstalled());
}
