/*
 * Takes a ride station through whole loads: visitors board and pay, the keeper or a manager starts
 * the ride, it stops, riders leave one by one and a cool-down ends the cycle. rideStart stays true
 * until that cool-down is over, so it marks a station that is busy, not a ride that is moving.
 * Most tests call visitors with Call and then seat them with SitRide; some also stand in for the
 * motion controller by calling PlayerFree, UserFall or StopRide. The last test attaches a real
 * Ride and lets it run the station.
 */
#include <gtest/gtest.h>

#include "RideScene.h"

using namespace ridetest;

namespace {
// Visitors called to the station, as the visitor flow leaves them.
void Call(const std::vector<ParkUser*>& visitors, Station& s) {
    for (ParkUser* v : visitors) {
        v->rideManager = s.rm->Boarding();
        v->SetState(UserState::goingToRide);
    }
    // Seats are counted when visitors are called, not when they sit down. SitRide does not add to
    // this: the first test still finds 4 after all four have boarded.
    s.rm->occupiedSeats += static_cast<int>(visitors.size());
}
}  // namespace

TEST_F(RideScene, KeeperDrivenCycleFromBoardingToTheNextLoad) {
    std::vector<ParkUser*> visitors = PlaceVisitors(4);
    MakeCrowd(visitors);
    Station s = MakeStation({.seats = 4, .fare = 25, .builtRequire = false});
    world.Step();
    Call(visitors, s);
    const Vector3 gateRest = s.gate->LocalScale();

    for (int k = 0; k < 4; ++k) {
        s.rm->SitRide(*visitors[k]);
        EXPECT_EQ(s.seats->GetText(), "Strength " + std::to_string(k + 1) + "/4");
        EXPECT_EQ(visitors[k]->getState(), UserState::busy);
        EXPECT_FALSE(visitors[k]->GetGameObject().ActiveSelf());
        MeshRenderer* seat = s.rm->usersInSeat[static_cast<size_t>(k)].Get();
        EXPECT_TRUE(seat->GetGameObject().ActiveSelf());
        EXPECT_EQ(seat->sharedMaterial, visitors[k]->skin->sharedMaterial);
        if (k == 0) {
            // A second visitor boarding 0.05 s later adds no wobble of its own.
            RunFor(0.05);
            EXPECT_TRUE(s.rm->twGate.IsActive());
        }
        // Only the first three passes can fail here: the zone must stay hidden until the last seat
        // is taken, and with k at 3 the check lets either state through.
        EXPECT_FALSE(s.startZone->ActiveSelf() && k < 3);
    }
    EXPECT_FLOAT_EQ(s.pile->money, 100.0f);  // fares are paid at boarding
    EXPECT_TRUE(s.startZone->ActiveSelf());
    EXPECT_FALSE(s.rm->rideStart);
    RunFor(0.4);
    EXPECT_FALSE(s.rm->twGate.IsActive());
    EXPECT_FLOAT_EQ(s.gate->LocalScale().y, gateRest.y);
    EXPECT_FLOAT_EQ(s.rm->usersInSeat[0]->GetTransform().LocalScale().x, 1.0f);  // popped in
    EXPECT_FALSE(rideReadyNotice->ActiveSelf());
    RunFor(1.1);  // 1.45 s after the last seat
    EXPECT_TRUE(rideReadyNotice->ActiveSelf());

    // The keeper fills the start zone and rides along.
    s.rm->StartRideManual();
    RunFor(0.5);
    s.rm->CancelStartRideManual();  // left early: reset
    // Had leaving not stopped the fill, these 0.5 s would complete it and start the ride.
    RunFor(0.5);
    EXPECT_FALSE(s.rm->rideStart);
    s.rm->StartRideManual();
    ASSERT_TRUE(StepUntil([&] { return s.rm->rideStart; }, 1.1));
    EXPECT_EQ(s.cam->priority, RideManager::kRideCameraLive);
    EXPECT_FALSE(keeper->isMove);
    EXPECT_FALSE(s.startZone->ActiveSelf());
    EXPECT_FLOAT_EQ(s.fillStart->FillAmount(), 0.0f);
    EXPECT_EQ(HapticsOf(HapticKind::Selection), 1);
    EXPECT_NE(FindAttribution("PlayRide Ferris"), nullptr);
    s.rm->CancelStartRideManual();  // leaving after the start changes nothing
    EXPECT_FLOAT_EQ(s.fillStart->FillAmount(), 0.0f);
    RunFor(1);
    EXPECT_EQ(s.rm->occupiedSeats, 4);  // no calls while the ride runs

    s.rm->PlayerFree();
    EXPECT_EQ(s.cam->priority, RideManager::kRideCameraOff);
    EXPECT_TRUE(keeper->isMove);
    EXPECT_EQ(HapticsOf(HapticKind::Selection), 2);

    // Unloading: one rider a second after the stop, then one every 1.75-2.25 s.
    s.rm->StopRide();
    const double stop = Now();
    std::vector<double> released;
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(StepUntil([&] { return visitors[k]->GetGameObject().ActiveSelf(); }, 2.5));
        released.push_back(Now() - stop);
        EXPECT_EQ(visitors[k]->getState(), UserState::idle);
        EXPECT_EQ(s.seats->GetText(), "Seats " + std::to_string(3 - k) + "/4");
    }
    EXPECT_NEAR(released[0], 1.0, 2.0 / 60.0);
    for (int k = 1; k < 4; ++k) {
        // The pause fits 7 to 9 s shared among the seats: 7 / 4 = 1.75 and 9 / 4 = 2.25 here, and
        // the full 7 to 9 s for the one-seat ride in the next test. A sixtieth of a second is
        // allowed either way because a release is noticed only on a step.
        EXPECT_GE(released[k] - released[k - 1], 1.75 - 1.0 / 60.0);
        EXPECT_LE(released[k] - released[k - 1], 2.25 + 1.0 / 60.0);
    }
    RunFor(0.3);
    for (MeshRenderer* seat : s.seatModels) {
        EXPECT_FALSE(seat->GetGameObject().ActiveSelf());
        EXPECT_FLOAT_EQ(seat->GetTransform().LocalScale().x, 1.0f);  // rest scale kept for the next load
    }
    // The keeper-driven cool-down: the last pause, then 15 s.
    ASSERT_TRUE(StepUntil([&] { return !s.rm->rideStart; }, 2.3 + 15.1));
    const double coolDown = Now() - stop - released[3];
    EXPECT_GE(coolDown, 15.0 + 1.75 - 0.1);
    EXPECT_LE(coolDown, 15.0 + 2.25 + 0.1);
    EXPECT_EQ(s.rm->occupiedSeats, 0);
    EXPECT_TRUE(s.rm->rideUsers.empty());
}

TEST_F(RideScene, ManagedRideStartsItselfAndRestsFiveSeconds) {
    // Stored under the ride's name before the station is made, so the station comes up with its
    // manager already hired.
    Prefs::SetInt("hasManagerCups", 1);
    std::vector<ParkUser*> visitors = PlaceVisitors(1);
    MakeCrowd(visitors);
    Station s = MakeStation({.name = "Cups", .seats = 1, .builtRequire = false});
    world.Step();
    Call(visitors, s);
    s.rm->SitRide(*visitors[0]);
    EXPECT_FALSE(s.startZone->ActiveSelf());
    const double full = Now();
    ASSERT_TRUE(StepUntil([&] { return s.rm->rideStart; }, 1.6));
    EXPECT_GE(Now() - full, 0.5);
    EXPECT_EQ(HapticsOf(HapticKind::Selection), 0);
    EXPECT_EQ(s.cam->priority, 9);  // the keeper is never taken aboard
    EXPECT_TRUE(keeper->isMove);
    RunFor(2);
    EXPECT_FALSE(rideReadyNotice->ActiveSelf());

    s.rm->StopRide();
    const double stop = Now();
    ASSERT_TRUE(StepUntil([&] { return visitors[0]->GetGameObject().ActiveSelf(); }, 1.1));
    EXPECT_EQ(s.seats->GetText(), "Seats 0/1");
    ASSERT_TRUE(StepUntil([&] { return !s.rm->rideStart; }, 15));
    const double total = Now() - stop;
    // The bounds in order: 1 s until the rider leaves, the 7 to 9 s pause of a single seat, then a
    // rest of 5 s instead of the 15 s after a keeper's start, giving 13 to 15 s.
    EXPECT_GE(total, 1.0 + 7.0 + 5.0 - 0.05);
    EXPECT_LE(total, 1.0 + 9.0 + 5.0 + 0.05);
}

// The ride-ready notice is for a ride still waiting: a keeper already on
// the start spot, or a manager hired meanwhile, starts it before the notice
// is due, and then none shows.
TEST_F(RideScene, NoRideReadyNoticeForARideThatNoLongerWaits) {
    struct Case {
        const char* name;
        void (*act)(RideManager&);
    };
    const Case cases[] = {
        {"KeeperStarts", [](RideManager& rm) { rm.StartRideManual(); }},
        {"ManagerHired", [](RideManager& rm) { rm.AddManager(); }},
    };
    for (const Case& c : cases) {
        std::vector<ParkUser*> visitors = PlaceVisitors(1);
        // crowd is null only on the first pass. The second pass's visitor is not handed to the
        // visitor flow; Call and SitRide board it all the same.
        if (!crowd) MakeCrowd(visitors);
        Station s = MakeStation({.name = c.name, .seats = 1, .builtRequire = false});
        world.Step();
        Call(visitors, s);
        s.rm->SitRide(*visitors[0]);
        ASSERT_TRUE(s.startZone->ActiveSelf()) << c.name;
        c.act(*s.rm);
        ASSERT_TRUE(StepUntil([&] { return s.rm->rideStart; }, 1.6)) << c.name;
        RunFor(1.0);  // past the 1.45 s the notice would have waited
        EXPECT_FALSE(rideReadyNotice->ActiveSelf()) << c.name;
    }
}

TEST_F(RideScene, ThrownRidersFlyUpAndBackWearingTheirLooks) {
    std::vector<ParkUser*> visitors = PlaceVisitors(2);
    MakeCrowd(visitors);
    Station s = MakeStation({.seats = 2, .builtRequire = false});
    s.rm->GetTransform().SetEulerAngles({0, 90, 0});  // seats face +x
    world.Step();
    Call(visitors, s);
    s.rm->SitRide(*visitors[0]);
    s.rm->SitRide(*visitors[1]);
    RunFor(0.5);
    // Counted first because the throw adds to whatever bodies the world already holds. The new
    // ones are then read from index before onward, which relies on the search listing them last
    // and in seat order.
    const size_t before = world.FindObjectsOfType<Rigidbody>().size();
    s.rm->UserFall();
    std::vector<Rigidbody*> bodies = world.FindObjectsOfType<Rigidbody>();
    ASSERT_EQ(bodies.size(), before + 2);
    for (size_t k = 0; k < 2; ++k) {
        Rigidbody* body = bodies[before + k];
        MeshRenderer* seat = s.rm->usersInSeat[k].Get();
        EXPECT_FALSE(seat->GetGameObject().ActiveSelf());
        EXPECT_EQ(body->GetTransform().GetChild(0)->GetComponent<MeshRenderer>()->sharedMaterial,
                  seat->sharedMaterial);
        // Position and velocity are read before the world steps again, since a step would already
        // carry the bodies away from their seats.
        EXPECT_LT(Vector3::Distance(body->GetTransform().Position(), seat->GetTransform().Position()), 1e-4f);
        const Vector3 v = body->Velocity();
        EXPECT_GE(v.y, 5.0f - 1e-3f);
        EXPECT_LE(v.y, 17.0f + 1e-3f);
        // The seats face +x after the 90 degree turn, so backwards is negative x: a speed between
        // 3 and 9 that way, with 5 to 17 upwards.
        EXPECT_LE(v.x, -3.0f + 1e-3f);  // thrown backwards
        EXPECT_GE(v.x, -9.0f - 1e-3f);
    }
    // The riders themselves leave with the normal unloading.
    EXPECT_EQ(s.rm->rideUsers.size(), 2u);
}

TEST_F(RideScene, VisitorsWalkInAndBoardByThemselves) {
    std::vector<ParkUser*> visitors = PlaceVisitors(2, {-6, 0, -8});
    MakeCrowd(visitors);
    Station s = MakeStation({.seats = 2, .builtRequire = false});
    // Nobody is called by hand here: the visitor flow has to pick the ride, bring both visitors
    // over and seat them, hence the generous 40 s limit.
    ASSERT_TRUE(StepUntil([&] { return s.rm->rideUsers.size() == 2; }, 40));
    EXPECT_EQ(s.seats->GetText(), "Strength 2/2");
    EXPECT_TRUE(s.startZone->ActiveSelf());
    EXPECT_FLOAT_EQ(s.pile->money, 50.0f);
}

TEST_F(RideScene, ARunOfTheMotionControllerReleasesTheKeeperThrowsAndUnloads) {
    std::vector<ParkUser*> visitors = PlaceVisitors(2);
    MakeCrowd(visitors);
    Station s = MakeStation({.seats = 2, .builtRequire = false});
    // The Ride's fields and its link with the station, in both directions, are set before
    // EndConstruction so that its creation step already finds them.
    world.BeginConstruction();
    GameObject& motion = Child("Motion", s.rm->GetTransform());
    Ride& ride = motion.AddComponent<Ride>();
    ride.mainRotationObj = &Child("Wheel", motion.GetTransform()).GetTransform();
    ride.speed = 0;
    ride.speedMin = 20;
    ride.speedMax = 60;
    ride.rideTime = 2;
    ride.isUserFallable = true;
    ride.rideManager = s.rm;
    s.rm->ride = &ride;
    world.EndConstruction();
    world.Step();
    Call(visitors, s);
    s.rm->SitRide(*visitors[0]);
    s.rm->SitRide(*visitors[1]);
    s.rm->StartRideManual();
    ASSERT_TRUE(StepUntil([&] { return s.rm->rideStart; }, 1.1));
    EXPECT_EQ(s.cam->priority, RideManager::kRideCameraLive);
    EXPECT_TRUE(ride.rideStart);
    const size_t bodies = world.FindObjectsOfType<Rigidbody>().size();
    // The run winds down and ends by itself; the riders come back.
    ASSERT_TRUE(StepUntil([&] { return visitors[1]->GetGameObject().ActiveSelf(); }, 60));
    EXPECT_EQ(s.cam->priority, RideManager::kRideCameraOff);
    EXPECT_TRUE(keeper->isMove);
    EXPECT_EQ(world.FindObjectsOfType<Rigidbody>().size(), bodies + 2);
    // Two seats give a last pause of 3.5 to 4.5 s, so with the 15 s cool-down at most 19.5 s are
    // needed.
    ASSERT_TRUE(StepUntil([&] { return !s.rm->rideStart; }, 25));
}
