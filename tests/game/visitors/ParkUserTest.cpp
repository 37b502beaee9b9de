/*
 * Checks how a single ParkUser behaves: its random looks and pace, its pauses at idle points, its
 * walk to a ride and its turning. VisitorScene supplies the world, idle points and ride. Apart
 * from the looks test, visitors are placed by hand and given to a manager, which sends them to the
 * ride through RideAvailable. A new target is watched for arrival only after a short delay, and
 * the helpers ArmedThisFrame and ArrivedThisFrame let the tests time that step by step.
 */
#include <gtest/gtest.h>

#include "game/visitors/VisitorScene.h"

using namespace visitortest;

namespace {

class ParkUserTest : public VisitorScene {};

TEST_F(ParkUserTest, LooksAndPaceAreDrawnOnceWithOneVisitorInFourAChild) {
    const int n = 400;
    int small = 0;
    for (int i = 0; i < n; ++i) {
        GameObject& go = world.Instantiate(visitorTemplate->GetGameObject());
        ParkUser& user = *go.GetComponent<ParkUser>();
        user.SkinMatt();
        const Vector3 s = go.GetTransform().LocalScale();
        EXPECT_EQ(s.x, s.y);
        EXPECT_EQ(s.x, s.z);
        EXPECT_GE(s.x, 0.25f);
        EXPECT_LE(s.x, 0.46f);
        small += s.x < 0.375f;
        // One pace drives both the animation and the movement, so the two must be exactly equal.
        EXPECT_EQ(user.anim->Speed(), user.agent->Speed());
        EXPECT_GE(user.agent->Speed(), 0.75f);
        EXPECT_LE(user.agent->Speed(), 1.5f);
        EXPECT_TRUE(user.skin->sharedMaterial == user.matt[0] || user.skin->sharedMaterial == user.matt[1]);
    }
    // Only children come below 0.375: a quarter of them, and 60 % of those.
    EXPECT_GT(small, n * 8 / 100);
    // A quarter times 60 % is 15 %, or about 60 of 400. The limits of 32 and 88 lie nearly four
    // standard deviations away for independent draws, so chance alone rarely breaks them.
    EXPECT_LT(small, n * 22 / 100);
}

TEST_F(ParkUserTest, ArrivalIsNotTakenWithinATenthOfASecondOfANewTarget) {
    ParkUser& user = PlaceVisitor(idle[0]->Position());
    MakeManager(false, {user});
    world.Step();
    // With no distance to walk, the arrival test would succeed at once if nothing held it back;
    // the frames counted below are therefore the delay itself.
    user.SetTarget(idle[0]);  // where it already stands
    int frames = 0;
    do {
        world.Step();
        ++frames;
    } while (!ArmedThisFrame(user) && frames < 60);
    EXPECT_GE(frames, 6);  // 0.1 s at 60 frames per second
    EXPECT_LE(frames, 7);
    // Arrival is noticed in the very frame the watch is armed, because the visitor never had to
    // move.
    EXPECT_TRUE(ArrivedThisFrame(user));
}

TEST_F(ParkUserTest, PausesTwoToFiveSecondsAtEachIdlePoint) {
    ParkUser& user = PlaceVisitor(idle[0]->Position());
    MakeManager(false, {user});
    for (int pause = 0; pause < 4; ++pause) {
        // Up to 60 s because, from the second round on, the visitor first walks to the point drawn
        // at the end of the previous pause.
        ASSERT_TRUE(StepUntil([&] { return ArrivedThisFrame(user); }, 60.0));
        const double arrived = Now();
        ASSERT_TRUE(StepUntil([&] { return ArmedThisFrame(user); }, 10.0));
        // The pause, then the 0.1 s before the new target's watch is armed.
        EXPECT_GE(Now() - arrived, 2.1 - 1e-3);
        EXPECT_LE(Now() - arrived, 5.1 + 2.0 / 60.0);
        EXPECT_EQ(user.getState(), UserState::idle);
        EXPECT_TRUE(IsIn(idle, user.Target()));
    }
}

TEST_F(ParkUserTest, CalledWhilePausingWalksToTheRideAndTheOldPauseDoesNothing) {
    ParkUser& user = PlaceVisitor(idle[0]->Position());
    UserManager& m = MakeManager(false, {user});
    world.Step();
    user.SetTarget(idle[0]);
    ASSERT_TRUE(StepUntil([&] { return ArrivedThisFrame(user); }, 1.0));
    ASSERT_EQ(m.RideAvailable(1, *ride->pointIn, *ride), 1);
    // Longer than the longest pause of 5 s, so a pause that still acted would by now have replaced
    // the ride's point with an idle one.
    world.RunSeconds(6.0);  // the pending pause has ended meanwhile
    EXPECT_EQ(user.Target(), ride->pointIn.Get());
    ASSERT_TRUE(StepUntil([&] { return !ride->boarded.empty(); }, 60.0));
    EXPECT_EQ(ride->boarded[0].user.Get(), &user);
    EXPECT_EQ(user.getState(), UserState::busy);
}

TEST_F(ParkUserTest, BoardsOnlyWithinATenthOfThePathEndAndOneUnitOfThePoint) {
    // A boarding point above the ground: the path ends right below it, but
    // 1.6 units away in a straight line.
    ride->pointIn->SetPosition({0, 1.6f, 8});
    ParkUser& user = PlaceVisitor({0, 0, 0});
    UserManager& m = MakeManager(false, {user});
    world.Step();
    ASSERT_EQ(m.RideAvailable(1, *ride->pointIn, *ride), 1);
    world.RunSeconds(20.0);
    EXPECT_TRUE(ride->boarded.empty());
    EXPECT_EQ(user.getState(), UserState::goingToRide);
    // The path condition is met, so it is the straight-line distance of 1.6 alone that keeps the
    // visitor from boarding.
    EXPECT_LT(user.agent->RemainingDistance(), 0.1f);

    // Now 0.5 above the path's end, within the one-unit limit. No second RideAvailable is made:
    // the waiting visitor has to notice by itself.
    ride->pointIn->SetPosition({0, 0.5f, 8});
    ASSERT_TRUE(StepUntil([&] { return !ride->boarded.empty(); }, 5.0));
    EXPECT_LT(ride->boarded[0].remainingPath, 0.1f);
    EXPECT_LE(ride->boarded[0].straightDistance, 1.0f);
    EXPECT_FALSE(user.GetGameObject().ActiveSelf());
}

TEST_F(ParkUserTest, FacesItsVelocityWithPitchAndRollZeroOnlyAboveHalfAUnitPerSecond) {
    ParkUser& slow = PlaceVisitor({-15, 0, 15}, "Slow");
    ParkUser& fast = PlaceVisitor({-15, 0, -15}, "Fast");
    MakeManager(false, {slow, fast});
    world.Step();
    // Tilted on all three axes, so the fast visitor has to level itself while the slow one must
    // keep exactly this rotation.
    const Quaternion start = Quaternion::Euler(10, 37, 5);
    // The two speeds lie either side of the 0.5 limit.
    for (auto [user, speed] : {std::pair{&slow, 0.4f}, std::pair{&fast, 1.2f}}) {
        user->agent->SetUpdateRotation(false);  // only the visitor turns itself here
        user->agent->SetSpeed(speed);
        user->GetTransform().SetRotation(start);
        user->SetTarget(&world.Find("PointIn")->GetTransform());
    }
    world.RunSeconds(2.0);
    EXPECT_EQ(slow.GetTransform().Rotation(), start);
    EXPECT_GT(slow.agent->Velocity().Magnitude(), 0.3f);  // it did walk
    const Vector3 e = fast.GetTransform().EulerAngles();
    EXPECT_NEAR(e.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.z, 0.0f, 1e-3f);
    EXPECT_GT(Vector3::Dot(fast.GetTransform().Forward(), fast.agent->Velocity().Normalized()), 0.999f);
}

}  // namespace
