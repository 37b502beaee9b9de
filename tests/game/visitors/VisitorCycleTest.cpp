#include <gtest/gtest.h>

#include "game/visitors/VisitorScene.h"

using namespace visitortest;

namespace {

class VisitorCycle : public VisitorScene {};

// One visitor's whole road: walked in, idling with pauses, called by the
// ride, walking there first in line, seated, released with a pop-in, and
// wandering the second area once it opens.
TEST_F(VisitorCycle, FromTheEntranceToARideAndBackToWandering) {
    UserManager& m = MakeManager();
    ASSERT_TRUE(StepUntil([&] { return !m.AllUsers().empty(); }, 10.0));
    ParkUser& first = *m.AllUsers().front();

    // Idling: a pause of 2-5 s at the idle point before the next one.
    ASSERT_TRUE(StepUntil([&] { return ArrivedThisFrame(first); }, 60.0));
    const double arrived = Now();
    ASSERT_TRUE(StepUntil([&] { return ArmedThisFrame(first); }, 10.0));
    EXPECT_GE(Now() - arrived, 2.1 - 1e-3);
    EXPECT_LE(Now() - arrived, 5.1 + 2.0 / 60.0);

    // Called: whoever is idle may go; the one sent walks with priority 0.
    ParkUser* rider = nullptr;
    ASSERT_TRUE(StepUntil(
        [&] { return EveryVisitorStarted(m) && m.RideAvailable(1, *ride->pointIn, *ride) == 1; }, 10.0));
    for (const auto& u : m.AllUsers())
        if (u->getState() == UserState::goingToRide) rider = u.Get();
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(rider->agent->AvoidancePriority(), 0);
    for (const auto& u : m.AllUsers()) {
        if (u.Get() == rider) continue;
        EXPECT_GE(u->agent->AvoidancePriority(), 1);
        EXPECT_LE(u->agent->AvoidancePriority(), 98);
    }
    const Vector3 size = rider->GetTransform().LocalScale();

    // Seated on arrival: near the path's end and the point, then out of sight.
    ASSERT_TRUE(StepUntil([&] { return !ride->boarded.empty(); }, 60.0));
    ASSERT_EQ(ride->boarded.size(), 1u);
    EXPECT_EQ(ride->boarded[0].user.Get(), rider);
    EXPECT_LT(ride->boarded[0].remainingPath, 0.1f);
    EXPECT_LE(ride->boarded[0].straightDistance, 1.0f);
    EXPECT_EQ(rider->getState(), UserState::busy);
    EXPECT_FALSE(rider->GetGameObject().ActiveSelf());
    // Riders are never called again while they ride.
    world.RunSeconds(3.0);
    m.RideAvailable(static_cast<int>(m.AllUsers().size()), *ride->pointIn, *ride);
    EXPECT_EQ(rider->getState(), UserState::busy);

    // Released: back where it vanished, popping from nothing to its own size.
    m.SendRandomIdle(*rider, true, false);
    EXPECT_TRUE(rider->GetGameObject().ActiveSelf());
    EXPECT_EQ(rider->GetTransform().LocalScale(), Vector3::Zero());
    EXPECT_EQ(rider->getState(), UserState::idle);
    EXPECT_TRUE(IsIn(idle, rider->Target()));
    EXPECT_GE(rider->agent->AvoidancePriority(), 1);
    world.RunSeconds(0.5 + 1.0 / 60.0);
    EXPECT_EQ(rider->GetTransform().LocalScale(), size);

    // The second area opens: walks already under way keep their targets,
    // every later choice comes from the second list.
    Transform* walkingTo = rider->Target();
    m.SetPointIdle2();
    EXPECT_EQ(rider->Target(), walkingTo);
    ASSERT_TRUE(StepUntil([&] { return IsIn(idle2, rider->Target()); }, 60.0));
    world.RunSeconds(30.0);
    EXPECT_TRUE(IsIn(idle2, rider->Target()));
}

}  // namespace
