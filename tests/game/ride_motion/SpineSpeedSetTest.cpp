/*
 * Steps a glide over a straight ten-unit path and checks the follower's percent at quarter points
 * of the nine-second round trip. The frame counts add up from one check to the next, so a changed
 * step shifts all later ones.
 */
#include <gtest/gtest.h>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"
#include "engine/spline/SplinePath.h"
#include "ride_motion/SpineSpeedSet.h"

using namespace engine;

TEST(SpineSpeedSet, GlidesToTheEndAndBackEveryNineSecondsEasingAtBothEnds) {
    World world;
    auto& path = world.CreateGameObject("Path").AddComponent<SplinePath>();
    path.points = {{0, 0, 0}, {10, 0, 0}};
    auto& boat = world.CreateGameObject("Swan");
    auto& follower = boat.AddComponent<SplineFollower>();
    follower.spline = &path;
    follower.follow = false;
    auto& glide = boat.AddComponent<SpineSpeedSet>();
    // The follower is already found when the component has been added, before any frame.
    EXPECT_EQ(glide.follower.Get(), &follower);

    world.Step();
    const double firstStep = follower.GetPercent();
    world.RunFrames(134);  // 2.25 s
    EXPECT_NEAR(follower.GetPercent(), 0.5, 1e-4);
    const double before = follower.GetPercent();
    world.Step();
    // With 270 frames a pass, the first step is 4 x (1/270)^3, about 2e-7, and the middle one
    // about 3/270, or 0.011.
    const double middleStep = follower.GetPercent() - before;
    // In-out-cubic: slowest at the ends, fastest halfway.
    EXPECT_LT(firstStep * 1000, middleStep);
    world.RunFrames(134);  // 4.5 s
    EXPECT_NEAR(follower.GetPercent(), 1.0, 1e-4);
    EXPECT_NEAR(boat.GetTransform().Position().x, 10, 1e-3);
    world.RunFrames(270);  // 9 s
    EXPECT_NEAR(follower.GetPercent(), 0.0, 1e-4);
    // 2700 frames are five whole round trips, which leaves the 135 that reach the middle.
    world.RunFrames(135 + 270 * 10);  // it never stops: 2.25 s into a pass, many passes on
    EXPECT_NEAR(follower.GetPercent(), 0.5, 1e-3);
}
