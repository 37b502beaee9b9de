#include "nav/NavCrowd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/nav/NavTestScenes.h"

namespace {

using engine::kNoNavAgent;
using engine::NavAgentId;
using engine::NavAgentParams;
using engine::NavCrowd;
using engine::NavCrowdSettings;
using engine::NavGeometry;
using engine::NavMesh;
using engine::NavObstacle;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

// Steps the crowd until the agent has arrived or maxFrames have passed;
// returns the frames used (maxFrames + 1 when it never arrived).
int RunUntilArrived(NavCrowd& crowd, NavAgentId id, int maxFrames, std::vector<Vector3>* track = nullptr) {
    for (int f = 1; f <= maxFrames; ++f) {
        crowd.Update(kFrame);
        if (track) track->push_back(crowd.Position(id));
        if (crowd.HasArrived(id)) return f;
    }
    return maxFrames + 1;
}

TEST(NavCrowdTest, AgentWalksAroundTheObstacleAndArrives) {
    // With a stopping distance the agent stops short, by at most that much.
    for (float stopping : {0.0f, 2.0f}) {
        SCOPED_TRACE(stopping);
        auto mesh = navtest::BuildOrFail(navtest::WallScene());
        ASSERT_TRUE(mesh);
        NavCrowd crowd(*mesh);
        NavAgentParams params;
        params.stoppingDistance = stopping;
        const NavAgentId id = crowd.AddAgent({-5, 0, 0}, params);
        ASSERT_GE(id.Value(), 0);
        EXPECT_FALSE(crowd.HasPath(id));
        EXPECT_EQ(crowd.RemainingDistance(id), 0.0f);

        ASSERT_TRUE(crowd.SetDestination(id, {5, 0.5f, 0}));
        EXPECT_TRUE(crowd.PathPending(id));
        EXPECT_FALSE(crowd.HasPath(id));
        EXPECT_NEAR(crowd.RemainingDistance(id), 10.0f, 0.1f);  // straight line while pending
        EXPECT_NEAR(crowd.Destination(id).y, 0.0f, 0.05f);      // snapped to the ground

        crowd.Update(kFrame);
        EXPECT_FALSE(crowd.PathPending(id));
        EXPECT_TRUE(crowd.HasPath(id));
        const float firstRemaining = crowd.RemainingDistance(id);
        EXPECT_GT(firstRemaining, 12.0f);  // around the wall, not through it

        std::vector<Vector3> track;
        const int frames = RunUntilArrived(crowd, id, 60 * 20, &track);
        ASSERT_LE(frames, 60 * 20) << "never arrived";
        for (const Vector3& p : track) ASSERT_FALSE(navtest::InsideWall(p)) << p.x << ", " << p.z;
        EXPECT_FALSE(crowd.HasPath(id));
        EXPECT_FALSE(crowd.PathPending(id));
        EXPECT_EQ(crowd.RemainingDistance(id), 0.0f);
        const float left = Vector3::Distance(crowd.Position(id), {5, 0, 0});
        EXPECT_LE(left, stopping + 0.1f);
        if (stopping > 0) {
            EXPECT_GT(left, 0.5f);
        }

        // It brakes to a standstill and stays put.
        for (int f = 0; f < 60; ++f) crowd.Update(kFrame);
        EXPECT_LT(crowd.Velocity(id).Magnitude(), 0.01f);
        EXPECT_TRUE(crowd.HasArrived(id));
    }
}

// Game code gives its destination every frame: repeating it must neither
// restart the path nor bring back a path after arrival.
TEST(NavCrowdTest, RepeatingTheDestinationChangesNothing) {
    auto mesh = navtest::BuildOrFail(navtest::WallScene());
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh);
    const NavAgentId id = crowd.AddAgent({-5, 0, 6}, {});
    int frames = 0;
    while (!crowd.HasArrived(id) && frames < 60 * 10) {
        ASSERT_TRUE(crowd.SetDestination(id, {5, 0, 6}));
        if (frames > 0) {
            EXPECT_FALSE(crowd.PathPending(id)) << frames;
        }
        crowd.Update(kFrame);
        ++frames;
    }
    ASSERT_TRUE(crowd.HasArrived(id));
    EXPECT_EQ(crowd.PathsPlanned(), 1u);
    ASSERT_TRUE(crowd.SetDestination(id, {5, 0, 6}));
    EXPECT_FALSE(crowd.PathPending(id));
    EXPECT_FALSE(crowd.HasPath(id));
    EXPECT_EQ(crowd.RemainingDistance(id), 0.0f);

    // Off the mesh: refused, and the agent keeps what it had.
    EXPECT_FALSE(crowd.SetDestination(id, {80, 0, 80}));
    EXPECT_TRUE(crowd.HasArrived(id));
    EXPECT_NEAR(crowd.Destination(id).x, 5.0f, 0.01f);
}

// A destination on ground that cannot be reached: the agent walks to the
// closest reachable point and arrives there.
TEST(NavCrowdTest, UnreachableDestinationEndsAtTheClosestPoint) {
    NavGeometry g;
    g.AddGroundRect({0, 0, 0}, 10, 10);
    g.AddGroundRect({8.5f, 0, 0}, 4, 4);  // an island 1.5 units off the east edge
    auto mesh = navtest::BuildOrFail(g);
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh);
    const NavAgentId id = crowd.AddAgent({-3, 0, 0}, {});
    ASSERT_TRUE(crowd.SetDestination(id, {8.5f, 0, 0}));
    ASSERT_LE(RunUntilArrived(crowd, id, 60 * 10), 60 * 10);
    EXPECT_TRUE(crowd.PathPartial(id));
    EXPECT_EQ(crowd.RemainingDistance(id), 0.0f);
    EXPECT_NEAR(crowd.Position(id).x, 4.4f, 0.4f);  // the eroded east edge is at 4.75
    EXPECT_GT(Vector3::Distance(crowd.Position(id), {8.5f, 0, 0}), 1.0f);
}

// Precedence decides who makes the room, not who may walk through whom.
TEST(NavCrowdTest, PriorityZeroHoldsItsWayAndNobodyWalksThroughAnybody) {
    // A walker crosses a file of others walking the other way: with
    // precedence (0) against ordinary walkers (50), as one of them, and with
    // precedence against others with precedence too (visitors all called
    // to rides). Nobody passes through anybody; with precedence over the
    // others the walker keeps closer to its line than as one of them.
    struct Result {
        float walkerDeviation = 0;
        float closest = 1e9f;
    };
    auto run = [](int walkerPriority, int othersPriority) {
        NavGeometry g;
        g.AddGroundRect({0, 0, 0}, 30, 30);
        auto mesh = navtest::BuildOrFail(g);
        NavCrowd crowd(*mesh);
        NavAgentParams othersParams;
        othersParams.avoidancePriority = othersPriority;
        std::vector<NavAgentId> others;
        for (float x : {4.0f, 5.0f, 6.0f}) {
            others.push_back(crowd.AddAgent({x, 0, 0.1f}, othersParams));
            crowd.SetDestination(others.back(), {x - 14.0f, 0, 0.1f});
        }
        NavAgentParams walkerParams;
        walkerParams.avoidancePriority = walkerPriority;
        const NavAgentId walker = crowd.AddAgent({-8, 0, 0}, walkerParams);
        crowd.SetDestination(walker, {8, 0, 0});
        Result r;
        for (int f = 0; f < 60 * 12 && !crowd.HasArrived(walker); ++f) {
            crowd.Update(kFrame);
            r.walkerDeviation = std::max(r.walkerDeviation, std::fabs(crowd.Position(walker).z));
            for (NavAgentId o : others)
                r.closest = std::min(r.closest, Vector3::Distance(crowd.Position(walker), crowd.Position(o)));
        }
        EXPECT_TRUE(crowd.HasArrived(walker));
        return r;
    };
    const float bodies = 2 * NavAgentParams{}.radius;
    const Result first = run(0, 50);
    const Result ordinary = run(50, 50);
    const Result allFirst = run(0, 0);
    EXPECT_GT(first.closest, 0.8f * bodies);
    EXPECT_GT(ordinary.closest, 0.8f * bodies);
    EXPECT_GT(allFirst.closest, 0.8f * bodies);
    EXPECT_LT(first.walkerDeviation, ordinary.walkerDeviation);
}

// A visitor-sized, visitor-paced body.
NavAgentParams Walker(int priority = 50, float pace = 0.75f) {
    NavAgentParams p;
    p.radius = 0.12f;
    p.speed = pace;
    p.avoidancePriority = priority;
    return p;
}

float Flat(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A carried agent (the keeper, 0.4 in radius) runs at nearly ten times the
// walkers' pace and never gives way: one standing on its line, one walking
// down it towards it, one walking across and one walking ahead of it all
// step out of its lane in time, so it passes through nobody.
TEST(NavCrowdTest, WalkersStepOutOfAFastCarriedAgentsLane) {
    NavGeometry g;
    g.AddGroundRect({0, 0, 0}, 30, 30);
    auto mesh = navtest::BuildOrFail(g);
    ASSERT_TRUE(mesh);
    NavCrowd crowd(*mesh);
    std::vector<NavAgentId> walkers;
    auto add = [&](Vector3 from, Vector3 to) {
        walkers.push_back(crowd.AddAgent(from, Walker()));
        if (!(from == to)) crowd.SetDestination(walkers.back(), to);
    };
    add({0, 0, 0.1f}, {0, 0, 0.1f});
    add({4, 0, -0.1f}, {-12, 0, -0.1f});
    add({-3, 0, -1}, {-3, 0, 10});
    add({-6, 0, 0}, {10, 0, 0});
    constexpr float kKeeper = 0.4f, kPace = 7.2f;
    const NavAgentId keeper = crowd.AddCarriedAgent({-10, 0, 0}, kKeeper, 1.8f);
    float inside = 0;
    for (int f = 0; f < 60 * 3; ++f) {
        const Vector3 at{-10 + kPace * static_cast<float>(f) * kFrame, 0, 0};
        crowd.Carry(keeper, at, {kPace, 0, 0});
        crowd.Update(kFrame);
        for (NavAgentId w : walkers)
            if (Flat(crowd.Position(w), at) < kKeeper) inside += kFrame;
    }
    EXPECT_EQ(inside, 0.0f);
}

// Detour's avoidance counts on the other side making half the room: a
// carried agent standing in a narrow way, or two walkers meeting head-on
// in one, hold a walker still for good. Held up, it steps aside and gets
// past; of two, the one of lower precedence steps aside.
TEST(NavCrowdTest, HeldUpWalkersStepAsideAndGetPast) {
    struct Case {
        const char* what;
        float width;   // of the way between two walls
        int oncoming;  // priority of a walker coming the other way; -1: a keeper stands there
    };
    for (const Case& c :
         {Case{"a keeper standing in the way", 2.0f, -1}, Case{"two of equal precedence head-on", 1.6f, 50},
          Case{"the lower precedence gives way", 1.6f, 90}}) {
        SCOPED_TRACE(c.what);
        NavGeometry g;
        g.AddGroundRect({0, 0, 0}, 20, 20);
        g.AddObstacle(NavObstacle::Box({0, 0.5f, c.width / 2 + 2}, {8, 0.5f, 2}));
        g.AddObstacle(NavObstacle::Box({0, 0.5f, -c.width / 2 - 2}, {8, 0.5f, 2}));
        auto mesh = navtest::BuildOrFail(g);
        ASSERT_TRUE(mesh);
        NavCrowd crowd(*mesh);
        const NavAgentId walker = crowd.AddAgent({-6, 0, 0}, Walker(c.oncoming == 90 ? 10 : 50, 1.0f));
        crowd.SetDestination(walker, {6, 0, 0});
        NavAgentId other = kNoNavAgent;
        if (c.oncoming < 0) {
            other = crowd.AddCarriedAgent({0, 0, 0}, 0.4f, 1.8f);
        } else {
            other = crowd.AddAgent({6, 0, 0}, Walker(c.oncoming, 1.0f));
            crowd.SetDestination(other, {-6, 0, 0});
        }
        // 12 units at 1 a second take 12 s.
        float walkerAside = 0, otherAside = 0;
        int f = 0;
        for (; f < 60 * 40; ++f) {
            if (c.oncoming < 0) crowd.Carry(other, {0, 0, 0}, {});
            crowd.Update(kFrame);
            walkerAside = std::max(walkerAside, std::fabs(crowd.Position(walker).z));
            if (c.oncoming >= 0) otherAside = std::max(otherAside, std::fabs(crowd.Position(other).z));
            if (crowd.HasArrived(walker) && (c.oncoming < 0 || crowd.HasArrived(other))) break;
        }
        EXPECT_LT(static_cast<float>(f) * kFrame, 20.0f);
        if (c.oncoming == 90) {
            EXPECT_GT(otherAside, walkerAside);
        }
    }
}

// A thousand agents sent off in one frame: the planning budget spreads
// them over updates in arrival order, and every one gets its path.
TEST(NavCrowdTest, ThousandRequestsInOneFrameAllGetPaths) {
    NavGeometry g;
    g.AddGroundRect({0, 0, 0}, 100, 100);
    for (int i = 0; i < 6; ++i) g.AddObstacle(NavObstacle::Box({-30.0f + 12.0f * i, 1, 0}, {3, 1, 20}));
    auto mesh = navtest::BuildOrFail(g);
    ASSERT_TRUE(mesh);
    NavCrowdSettings settings;
    settings.maxAgents = 1000;
    settings.maxPathsPerUpdate = 16;
    NavCrowd crowd(*mesh, settings);
    std::vector<NavAgentId> ids;
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 1000; ++i) {
        const NavAgentId id = crowd.AddAgent({-45.0f + 90.0f * next(), 0, -45.0f + 5.0f * next()}, {});
        ASSERT_GE(id.Value(), 0);
        ids.push_back(id);
    }
    for (NavAgentId id : ids)
        ASSERT_TRUE(crowd.SetDestination(id, {-45.0f + 90.0f * next(), 0, 40.0f + 5.0f * next()}));

    const int bound = (1000 + settings.maxPathsPerUpdate - 1) / settings.maxPathsPerUpdate;
    for (int u = 1; u <= bound; ++u) {
        crowd.Update(kFrame);
        const int served = std::min(1000, u * settings.maxPathsPerUpdate);
        // First come, first served.
        ASSERT_FALSE(crowd.PathPending(ids[static_cast<size_t>(served - 1)])) << "update " << u;
        if (served < 1000) {
            ASSERT_TRUE(crowd.PathPending(ids[static_cast<size_t>(served)])) << "update " << u;
        }
    }
    int withPath = 0;
    for (NavAgentId id : ids) {
        EXPECT_FALSE(crowd.PathPending(id));
        withPath += crowd.HasPath(id) || crowd.HasArrived(id);
    }
    EXPECT_EQ(withPath, 1000);
}

TEST(NavCrowdTest, RemoveWarpAndTheDenseSnapshot) {
    auto mesh = navtest::BuildOrFail(navtest::WallScene());
    ASSERT_TRUE(mesh);
    NavCrowdSettings settings;
    settings.maxAgents = 3;
    NavCrowd crowd(*mesh, settings);
    const NavAgentId a = crowd.AddAgent({-5, 0, 0}, {});
    const NavAgentId b = crowd.AddAgent({-5, 0, 2}, {});
    const NavAgentId c = crowd.AddAgent({-5, 0, -2}, {});
    EXPECT_EQ(crowd.AddAgent({-5, 0, 5}, {}), kNoNavAgent);  // full
    EXPECT_EQ(crowd.AddAgent({0, 0, 0}, {}), kNoNavAgent);   // inside the wall, off the mesh

    // b asked for a path and left before it was planned; its id is reused by
    // a newcomer, which must not inherit the request.
    crowd.SetDestination(b, {5, 0, 2});
    crowd.RemoveAgent(b);
    EXPECT_FALSE(crowd.IsActive(b));
    const NavAgentId d = crowd.AddAgent({-6, 0, 6}, {});
    EXPECT_EQ(d, b);
    crowd.SetDestination(a, {5, 0, 0});
    crowd.Update(kFrame);
    EXPECT_FALSE(crowd.HasPath(d));
    EXPECT_FALSE(crowd.PathPending(d));
    EXPECT_TRUE(crowd.HasPath(a));

    ASSERT_TRUE(crowd.Warp(a, {6, 0, 6}));
    EXPECT_FALSE(crowd.HasPath(a));
    EXPECT_FALSE(crowd.Warp(a, {70, 0, 0}));
    for (int f = 0; f < 10; ++f) crowd.Update(kFrame);

    ASSERT_EQ(crowd.ActiveCount(), 3);
    const auto ids = crowd.ActiveIds();
    const auto positions = crowd.ActivePositions();
    const auto velocities = crowd.ActiveVelocities();
    ASSERT_EQ(ids.size(), 3u);
    for (size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(positions[i], crowd.Position(ids[i]));
        EXPECT_EQ(velocities[i], crowd.Velocity(ids[i]));
    }
    EXPECT_NEAR(crowd.Position(a).x, 6.0f, 0.01f);
    EXPECT_NEAR(crowd.Position(c).z, -2.0f, 0.01f);
}

}  // namespace
