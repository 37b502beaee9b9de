/*
 * Checks how a world step turns virtual cameras into the position of the real one, and how a
 * follower moves along a spline. The camera tests put a CameraBrain beside a Camera, describe the
 * wanted view on separate objects, and read the result from the main object's transform. The
 * spline test runs a follower for a number of frames and counts calls to the method named in its
 * trigger string. Changed positions, priorities and gains are checked after a Step, since that is
 * what applies them.
 */
#include <gtest/gtest.h>

#include "engine/camera/VirtualCamera.h"
#include "engine/graphics/Camera.h"
#include "engine/runtime/World.h"
#include "engine/spline/SplinePath.h"

using namespace engine;

namespace {
class PinX : public CameraExtension {
    PARK_COMPONENT(PinX, CameraExtension)
public:
    int calls = 0;
    void PostPipelineStageCallback(VirtualCamera&, CameraStage stage, CameraState& s, float) override {
        ++calls;
        // Writes x in the Body stage alone, so finding 42 on the real camera also shows that the
        // later stages kept it.
        if (stage == CameraStage::Body) s.rawPosition.x = 42;
    }
};

class Stopper : public Behaviour {
    PARK_COMPONENT(Stopper, Behaviour)
public:
    int stops = 0;
    void RailStop() { ++stops; }
    // Registers RailStop by name, so that a trigger string can reach it.
    static void RegisterFields(TypeBuilder<Stopper>& t) { PARK_METHOD(t, RailStop); }
};
}  // namespace

TEST(CameraRig, HighestPriorityLiveCameraWinsAndBlends) {
    World world;
    auto& camGo = world.CreateGameObject("Main");
    camGo.AddComponent<Camera>();
    auto& brain = camGo.AddComponent<CameraBrain>();
    brain.blendTime = 1.0f;
    auto& target = world.CreateGameObject("Keeper");
    auto& mainGo = world.CreateGameObject("CM Main");
    auto& vMain = mainGo.AddComponent<VirtualCamera>();
    vMain.follow = target.GetTransform();
    vMain.followOffset = {0, 10, -10};
    auto& overGo = world.CreateGameObject("CM Overview");
    overGo.GetTransform().SetPosition({0, 50, 0});
    auto& vOver = overGo.AddComponent<VirtualCamera>();
    vOver.priority = 11;
    // Starts inactive, so its higher priority does not count until it is switched on below.
    overGo.SetActive(false);

    world.Step();
    EXPECT_EQ(brain.ActiveCamera(), &vMain);
    EXPECT_NEAR(camGo.GetTransform().Position().y, 10, 1e-4);  // the first camera is a cut
    target.GetTransform().SetPosition({5, 0, 0});
    world.Step();
    EXPECT_NEAR(camGo.GetTransform().Position().x, 5, 1e-4);

    overGo.SetActive(true);
    world.Step();
    EXPECT_EQ(brain.ActiveCamera(), &vOver);
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_LT(camGo.GetTransform().Position().y, 50);
    // The blend takes 1 s, which is 60 frames; 70 leave a margin for it to end.
    world.RunFrames(70);
    EXPECT_NEAR(camGo.GetTransform().Position().y, 50, 1e-3);
    overGo.SetActive(false);
    world.Step();
    EXPECT_EQ(brain.ActiveCamera(), &vMain);
}

TEST(CameraRig, ExtensionsSeeEveryStageAndNoiseShakes) {
    World world;
    auto& camGo = world.CreateGameObject("Main");
    camGo.AddComponent<Camera>();
    camGo.AddComponent<CameraBrain>();
    auto& vGo = world.CreateGameObject("CM");
    auto& v = vGo.AddComponent<VirtualCamera>();
    auto& pin = vGo.AddComponent<PinX>();
    world.Step();
    EXPECT_EQ(pin.calls, 4);
    EXPECT_NEAR(camGo.GetTransform().Position().x, 42, 1e-4);
    v.amplitudeGain = 0.75f;
    v.frequencyGain = 3.0f;
    world.RunFrames(10);
    EXPECT_GT((v.State().positionCorrection).Magnitude(), 0.0f);
    // Zero gain must give a correction of exactly zero, with no shake left over from earlier
    // frames.
    v.amplitudeGain = 0.0f;
    world.Step();
    EXPECT_EQ(v.State().positionCorrection.Magnitude(), 0.0f);
}

TEST(Spline, FollowerRunsAtConstantSpeedAndFiresItsEndTrigger) {
    World world;
    auto& pathGo = world.CreateGameObject("Path");
    auto& path = pathGo.AddComponent<SplinePath>();
    path.points = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    EXPECT_NEAR(path.Length(), 20, 1e-2);
    EXPECT_NEAR(path.Evaluate(0.25f).x, 5, 0.05);
    auto& rider = world.CreateGameObject("Rider");
    auto& stopper = world.CreateGameObject("Ride").AddComponent<Stopper>();
    auto& f = rider.AddComponent<SplineFollower>();
    f.spline = path;
    f.followSpeed = 10;
    f.triggerPositions = {1.0f};
    // Object path, then component type, then method.
    f.triggerActions = {"/Ride:Stopper.RailStop"};
    world.RunFrames(60);  // 1 s at 10 units/s: half way
    EXPECT_NEAR(f.GetPercent(), 0.5, 0.02);
    EXPECT_NEAR(rider.GetTransform().Position().x, 10, 0.3);
    // 150 frames are 2.5 s, or 25 units on a path of 20: the follower must stop at the end and
    // fire once, not again while it rests there.
    world.RunFrames(90);
    EXPECT_EQ(f.GetPercent(), 1.0);
    EXPECT_EQ(stopper.stops, 1);
    f.SetPercent(0.0);
    f.SetPercent(1.0);  // setting the position fires no trigger
    EXPECT_EQ(stopper.stops, 1);
}
