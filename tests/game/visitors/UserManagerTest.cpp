/*
 * Checks UserManager: how it brings visitors in, how seat reports enlarge the crowd, whom it sends
 * to a ride and which idle list it draws from. A created visitor is moved by the manager along the
 * entry way with its own steering off, and joins AllUsers only when that walk ends. Pacing depends
 * on how many have arrived, so the tests compare creation times with a random interval times a
 * factor. The choice of idle list is kept in Prefs and outlives a world.
 */
#include <gtest/gtest.h>

#include "core/StoredProperty.h"
#include "engine/runtime/Prefs.h"
#include "game/visitors/VisitorScene.h"

using namespace visitortest;

namespace {

class UserManagerTest : public VisitorScene {};

TEST_F(UserManagerTest, CrowdWalksInAtTheStartingPaceAndHidesWayPointMarkers) {
    UserManager& m = MakeManager();
    world.Step();
    EXPECT_FALSE(markerRenderer->IsEnabled());

    ASSERT_TRUE(StepUntil([&] { return users->ChildCount() > 0; }, 2.0));
    EXPECT_NEAR(Now(), 1.0, 0.05);  // the first visitor 1 s after start
    Transform& first = *users->GetChild(0);
    ParkUser& user = *first.GetGameObject().GetComponent<ParkUser>();
    // Both stay off during the entry walk, so that neither the visitor's own logic nor its agent
    // competes with the scripted movement.
    EXPECT_FALSE(user.IsEnabled());
    EXPECT_FALSE(user.agent->IsEnabled());
    const Vector3 e = first.LocalEulerAngles();
    EXPECT_NEAR(e.y, 180.0f, 0.01f);
    const double created = Now();

    // The second follows 1.5 x [1.97, 2.97] s later while fewer than 7 have arrived.
    ASSERT_TRUE(StepUntil([&] { return users->ChildCount() > 1; }, 6.0));
    // That is 2.955 to 4.455 s; the 0.02 covers about one frame of rounding at either end.
    EXPECT_GE(Now() - created, 1.5 * 1.97 - 0.02);
    EXPECT_LE(Now() - created, 1.5 * 2.97 + 0.02);

    // Straight in for 5 s, then 2 s onto the paths, then it steers itself.
    StepUntil([&] { return Now() >= created + 5.0; }, 6.0);
    EXPECT_NEAR(Vector3::Distance(first.Position(), kEntryEnd), 0.0f, 0.05f);
    // Reaching the end of the first leg is not arrival: the visitor cannot be sent to a ride until
    // the second leg is done as well.
    EXPECT_TRUE(m.AllUsers().empty());
    ASSERT_TRUE(StepUntil([&] { return !m.AllUsers().empty(); }, 2.5));
    EXPECT_NEAR(Now() - created, 7.0, 0.05);
    EXPECT_EQ(m.AllUsers().front().Get(), &user);
    EXPECT_TRUE(user.IsEnabled());
    EXPECT_TRUE(user.agent->IsEnabled());
    EXPECT_TRUE(user.anim->GetBool("IsStart"));
    EXPECT_EQ(user.getState(), UserState::idle);
    // The visitor has only just been enabled, so it gets one more frame to choose its first idle
    // point.
    world.Step();
    EXPECT_TRUE(IsIn(idle, user.Target()));
}

TEST_F(UserManagerTest, SlowPacingOnceSevenVisitorsHaveArrived) {
    UserManager& m = MakeManager();
    ASSERT_TRUE(StepUntil([&] { return m.AllUsers().size() >= 7; }, 60.0));
    // The next creation after the seventh arrival waits 7.5 x [1.97, 2.97] s.
    int count = users->ChildCount();
    // The wait running when the seventh visitor arrived may have been drawn at the quick pace.
    // This creation is let pass, and the interval after it is measured: 14.775 to 22.275 s.
    ASSERT_TRUE(StepUntil([&] { return users->ChildCount() > count; }, 30.0));
    count = users->ChildCount();
    const double from = Now();
    ASSERT_TRUE(StepUntil([&] { return users->ChildCount() > count; }, 30.0));
    EXPECT_GE(Now() - from, 7.5 * 1.97 - 0.02);
    EXPECT_LE(Now() - from, 7.5 * 2.97 + 0.02);
}

TEST_F(UserManagerTest, SeatReportsGrowTheCrowdByTheirThresholds) {
    struct Case {
        std::vector<int> reports;
        int visitors;
    };
    // 20, 11 and 1 add up to 32 just like the single report, yet bring 5 visitors instead of 3.
    // Each report can add visitors, so the final sum alone does not decide the crowd.
    const Case cases[] = {{{14}, 0}, {{14, 2}, 1}, {{32}, 3}, {{32, 5}, 6}, {{20, 11, 1}, 5}};
    for (const Case& c : cases) {
        // A world of its own for each case, so that seats and visitors counted in one do not carry
        // over into the next.
        World caseWorld;
        SCOPED_TRACE(c.visitors);
        GameObject& parent = caseWorld.CreateGameObject("Users");
        GameObject& spawn = caseWorld.CreateGameObject("Spawn");
        caseWorld.CreateGameObject("EntryEnd", &spawn.GetTransform());
        caseWorld.CreateGameObject("Join", &spawn.GetTransform());
        GameObject& tmpl = caseWorld.CreateTemplate("Visitor");
        ParkUser& user = tmpl.AddComponent<ParkUser>();
        user.SetEnabled(false);
        GameObject& go = caseWorld.CreateGameObject("UserManager");
        UserManager& m = go.AddComponent<UserManager>();
        m.SetEnabled(false);  // it never starts, so only the reports add visitors
        FieldOf<std::vector<Ref<Transform>>>(m, "wayPointsStarting") = {Ref<Transform>(spawn.GetTransform())};
        FieldOf<Ref<ParkUser>>(m, "parkUser") = &user;
        FieldOf<Ref<Transform>>(m, "UsersParent") = &parent.GetTransform();
        for (int n : c.reports) m.TotalUserSeats(n);
        caseWorld.RunSeconds(15.0);
        EXPECT_EQ(parent.GetTransform().ChildCount(), c.visitors);
    }
}

TEST_F(UserManagerTest, RideAvailableSendsOnlyActiveIdleVisitors) {
    ParkUser& a = PlaceVisitor({-5, 0, 0}, "A");
    ParkUser& b = PlaceVisitor({5, 0, 0}, "B");
    ParkUser& riding = PlaceVisitor({0, 0, 5}, "Riding");
    ParkUser& called = PlaceVisitor({0, 0, -5}, "Called");
    UserManager& m = MakeManager(false, {a, b, riding, called});
    world.Step();
    // Two reasons to be passed over: this visitor is inactive, the next is active but no longer
    // idle. Three are asked for, and the result of 2 is the number actually sent.
    riding.GetGameObject().SetActive(false);
    called.SetState(UserState::goingToRide);

    EXPECT_EQ(m.RideAvailable(3, *ride->pointIn, *ride), 2);
    for (ParkUser* u : {&a, &b}) {
        EXPECT_EQ(u->getState(), UserState::goingToRide);
        EXPECT_EQ(u->rideManager.Get(), ride);
        EXPECT_EQ(u->Target(), ride->pointIn.Get());
        EXPECT_EQ(u->agent->AvoidancePriority(), 0);
    }
    EXPECT_FALSE(riding.rideManager);
    EXPECT_FALSE(called.rideManager);
    // Nobody idle: nothing is sent and nothing changes but the order.
    EXPECT_EQ(m.RideAvailable(2, *ride->pointIn, *ride), 0);
    EXPECT_EQ(m.AllUsers().size(), 4u);
}

TEST_F(UserManagerTest, SecondIdleListAfterSetPointIdle2AndAfterARestart) {
    {
        UserManager& m = MakeManager();
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(IsIn(idle, m.GetRandomIdlePoint()));
        m.SetPointIdle2();
        for (int i = 0; i < 20; ++i) EXPECT_TRUE(IsIn(idle2, m.GetRandomIdlePoint()));
        EXPECT_EQ(Prefs::GetInt("IsPointsIdle_2"), 1);
    }
    // The next start of the program: a new scene, the same store.
    World next;
    GameObject& go = next.CreateGameObject("UserManager");
    UserManager& again = go.AddComponent<UserManager>();
    // This world is never stepped, so the stored choice must already be read when the component is
    // added.
    EXPECT_TRUE(again.UsesSecondIdlePoints());
}

}  // namespace
