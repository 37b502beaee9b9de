/*
 * Loads scenes written as JSON text and checks the ride that comes out of them, so the names used
 * here are the ones a scene file depends on. One scene is complete: its paths and asset names
 * become references, a run is started, and the follower's trigger calls back into the ride to end
 * it. The other leaves out two references and is judged by the loader's list of problems alone,
 * with no frame run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/Material.h"
#include "engine/graphics/Renderer.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/World.h"
#include "engine/spline/SplinePath.h"
#include "ride_motion/Ride.h"
#include "ride_motion/SpineSpeedSet.h"
#include "scenefile/SceneLoader.h"
#include "support/InstalledDevices.h"

using namespace engine;

namespace {

// The device base is constructed before the world and destroyed after it, so it outlasts
// everything the world holds.
struct RideMotionScene : ::testing::Test, InstalledDevices {
    World world;
};

// A rail ride: the train rides its path once the run starts, and the path's
// end trigger calls the ride by name.
constexpr const char* kRail = R"({
  "assets": {"Off": {"kind": "material", "color": "#202020"}, "On": {"kind": "material", "color": "#ffd040"}},
  "objects": [
    {"name": "Rail", "components": [
       {"type": "RideSetup"},
       {"type": "RideManager", "rideSetup": "/Rail", "currentSeats": 1},
       {"type": "Ride", "mainRotationObj": "/Rail/Train:Transform", "rideManager": "/Rail",
        "speed": 5, "speedMin": 5, "speedMax": 30, "dir": [0, 0, 1], "isParkRail1": true, "rideTime": 12,
        "lights": ["/Rail/Bulb:MeshRenderer"], "lightMatt": ["Off", "On"]}
     ],
     "children": [
       {"name": "Track", "components": [{"type": "SplinePath", "points": [[0, 0, 0], [4, 0, 0]]}]},
       {"name": "Train", "components": [
         {"type": "SplineFollower", "spline": "/Rail/Track", "follow": false, "followSpeed": 8,
          "triggerPositions": [1.0], "triggerActions": ["/Rail:Ride.RailStop"]}]},
       {"name": "Bulb", "components": [{"type": "MeshRenderer", "sharedMaterial": "Off"}]}
     ]},
    {"name": "Swan", "components": [
       {"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 6]]},
       {"type": "SplineFollower", "spline": "/Swan", "follow": false},
       {"type": "SpineSpeedSet"}
     ]}
  ]
})";

}  // namespace

TEST_F(RideMotionScene, RideLoadsByItsFieldNamesAndItsRailEndsTheRun) {
    SceneLoadResult result = LoadSceneText(world, kRail, "rail.json");
    // The lookups below dereference what they find, so a failed load has to end the test here.
    ASSERT_TRUE(result.Ok()) << result.ProblemsText();
    world.Step();
    Ride* ride = world.Find("/Rail")->GetComponent<Ride>();
    ASSERT_NE(ride, nullptr);
    EXPECT_FLOAT_EQ(ride->rideTime, 12);
    // The scene text has no defaultSpeed; by the end of the first frame it holds the scene's speed
    // of 5.
    EXPECT_FLOAT_EQ(ride->defaultSpeed, 5);
    EXPECT_EQ(ride->globalZeroEular, Vector3(360, 23.09f, 270));  // the default when the scene is silent
    ASSERT_EQ(ride->lightMatt.size(), 2u);
    EXPECT_EQ(ride->lightMatt[0]->color,
              world.Find("/Rail/Bulb")->GetComponent<MeshRenderer>()->sharedMaterial->color);

    ride->RideStart(true);
    world.RunFrames(40);  // half a second to the end of the track
    // Four units at 8 a second take 30 of the 40 frames. The ride time of 12 s would need 720, so
    // it is the trigger that ended the run.
    EXPECT_FALSE(ride->rideStart);
    EXPECT_FALSE(world.Find("/Rail/Train")->GetComponent<SplineFollower>()->follow);

    // The swan glides from creation on.
    EXPECT_GT(world.Find("/Swan")->GetComponent<SplineFollower>()->GetPercent(), 0.0);
}

TEST_F(RideMotionScene, RideWithoutItsMainPartOrStationIsRefused) {
    const char* text = R"({"objects": [{"name": "Wheel", "components": [{"type": "Ride", "speed": 10}]}]})";
    SceneLoadResult result = LoadSceneText(world, text, "wheel.json");
    // Exactly two problems: the other fields left out, such as dir and speedMin, are not reported.
    ASSERT_EQ(result.problems.size(), 2u) << result.ProblemsText();
    const std::string problems = result.ProblemsText();
    EXPECT_NE(problems.find("mainRotationObj"), std::string::npos) << problems;
    EXPECT_NE(problems.find("rideManager"), std::string::npos) << problems;
}
