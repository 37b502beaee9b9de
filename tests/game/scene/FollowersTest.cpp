/*
 * Runs small scene components that turn objects, each in a World of its own, and compares the
 * angles after a known number of frames. A default frame lasts 1/60 second, so 60 frames make one
 * second. Tolerances absorb the rounding that builds up over many small turns.
 */
#include <gtest/gtest.h>

#include "engine/graphics/Camera.h"
#include "engine/runtime/World.h"
#include "scene/LookAtCamera.h"
#include "scene/Rotator.h"
#include "scene/SetYRotationWithinRange.h"
#include "scene/StaticWorldEuler.h"
#include "scene/WheelController.h"

using namespace engine;

namespace {
// Turns its object every frame, as a ride's motion would.
class Spin : public Behaviour {
    PARK_COMPONENT(Spin, Behaviour)
public:
    void Update() override { GetTransform().Rotate({0, 0, 5}); }
};
}  // namespace

// 90 degrees per second over 60 frames gives 90. At time scale zero another 60 frames must add
// nothing.
TEST(Followers, RotatorTurnsAQuarterPerSecondAndStopsAtTimeScaleZero) {
    World world;
    auto& go = world.CreateGameObject("Sign");
    go.AddComponent<Rotator>().speed = 90;
    world.RunFrames(60);
    EXPECT_NEAR(go.GetTransform().EulerAngles().y, 90, 0.05);
    world.GetTime().timeScale = 0;
    world.RunFrames(60);
    EXPECT_NEAR(go.GetTransform().EulerAngles().y, 90, 0.05);
}

TEST(Followers, WheelHoldsStillUntilSwitchedOn) {
    World world;
    auto& go = world.CreateGameObject("Wheel");
    auto& w = go.AddComponent<WheelController>();
    w.rotateDirection = {0, 0, 1};
    w.rotateSpeed = 30;
    world.RunFrames(30);
    // The speed is already set, so only the isRotating switch can be holding the wheel still.
    EXPECT_NEAR(go.GetTransform().EulerAngles().z, 0, 1e-4);
    w.isRotating = true;
    world.RunFrames(60);
    EXPECT_NEAR(go.GetTransform().EulerAngles().z, 30, 0.05);
}

TEST(Followers, StaticWorldEulerCabinStaysUprightOnATurningWheel) {
    World world;
    auto& wheel = world.CreateGameObject("Wheel");
    wheel.AddComponent<Spin>();
    auto& cabin = world.CreateGameObject("Cabin", &wheel.GetTransform());
    cabin.GetTransform().SetLocalPosition({0, 3, 0});
    cabin.AddComponent<StaticWorldEuler>();
    world.RunFrames(20);
    // The wheel turns 5 degrees a frame, 100 over 20 frames. Without this check the cabin would
    // also pass on a wheel that never moved.
    EXPECT_GT(Quaternion::Angle(wheel.GetTransform().Rotation(), Quaternion::Identity()), 10.0f);
    EXPECT_NEAR(Quaternion::Angle(cabin.GetTransform().Rotation(), Quaternion::Identity()), 0.0f, 0.05f);
}

// A fresh component has a speed that turns nothing, so setting a target alone has no effect until
// angularSpeed is given.
TEST(Followers, YTurnWithZeroSpeedNeverTurnsAndOtherwiseReachesTheTarget) {
    World world;
    auto& go = world.CreateGameObject("Turret");
    auto& y = go.AddComponent<SetYRotationWithinRange>();
    y.setYTargetRotation(90);
    world.RunFrames(60);
    EXPECT_NEAR(go.GetTransform().EulerAngles().y, 0, 1e-4);
    y.angularSpeed = 5;
    // Two seconds at 5 degrees per second would cover only 10 degrees, yet the object must come
    // within half a degree of 90. Do not read angularSpeed as degrees per second.
    world.RunFrames(120);
    EXPECT_NEAR(go.GetTransform().EulerAngles().y, 90, 0.5);
}

// The label takes over the camera's rotation and does not turn to point at its position. The
// camera carries the MainCamera tag, and nothing hands it to the label.
TEST(Followers, LookAtCameraFacesLikeTheCamera) {
    World world;
    auto& cam = world.CreateGameObject("Cam");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    cam.GetTransform().SetEulerAngles({40, 30, 0});
    auto& label = world.CreateGameObject("Label");
    label.AddComponent<LookAtCamera>();
    world.Step();
    EXPECT_NEAR(Quaternion::Angle(label.GetTransform().Rotation(), cam.GetTransform().Rotation()), 0, 0.1);
}
