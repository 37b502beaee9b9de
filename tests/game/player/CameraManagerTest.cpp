/*
 * Checks that switching cameras is done through priorities, with the active one at 10 and the
 * others below it. The fixture wires three virtual cameras into the manager and steps the world
 * once before each test. The timed parts, the finish target's move and the shake, are checked by
 * running frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include "engine/camera/VirtualCamera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "player/CameraManager.h"
#include "support/InstalledDevices.h"
#include "ui/ZentGameEvents.h"

using namespace engine;

namespace {

struct Cameras : ::testing::Test, InstalledDevices {
    World world;
    CameraManager* cams = nullptr;
    VirtualCamera* main = nullptr;
    VirtualCamera* finish = nullptr;
    VirtualCamera* hospital = nullptr;
    void SetUp() override {
        world.CreateGameObject("Events").AddComponent<ZentGameEvents>();
        main = &world.CreateGameObject("CamMain").AddComponent<VirtualCamera>();
        finish = &world.CreateGameObject("CamFinish").AddComponent<VirtualCamera>();
        hospital = &world.CreateGameObject("CamHospital").AddComponent<VirtualCamera>();
        cams = &world.CreateGameObject("Cameras").AddComponent<CameraManager>();
        cams->camMain = main;
        cams->camFinish = finish;
        cams->camFinishOpenHospital = hospital;
        world.Step();
    }
};

}  // namespace

TEST_F(Cameras, EachSwitchSetsThePriorities) {
    auto& keeper = world.CreateGameObject("Keeper").GetTransform();
    cams->FollowMainCam(keeper);
    EXPECT_EQ(main->follow.Get(), &keeper);
    EXPECT_EQ(main->priority, 10);
    EXPECT_EQ(finish->priority, 9);
    EXPECT_EQ(hospital->priority, 8);
    cams->SwitchToFinishCamOpenHospital();
    EXPECT_EQ(main->priority, 9);
    EXPECT_EQ(hospital->priority, 10);
}

TEST_F(Cameras, FinishCameraWaitsHalfASecondThenMovesItsTargetAlongZ) {
    auto& parent = world.CreateGameObject("Track").GetTransform();
    parent.SetPosition({2, 0, 5});
    auto& target = world.CreateGameObject("FinishTarget", &parent).GetTransform();
    target.SetLocalPosition({1, 1, 1});
    cams->finishTarget = &target;

    cams->SwitchToFinishCam(30, 4);  // 4 x 0.25 s
    EXPECT_EQ(main->priority, 9);
    EXPECT_EQ(finish->priority, 10);
    // The switch puts the target on its parent at once: local (1, 1, 1) had it at (3, 1, 6), and
    // now it stands at the parent's (2, 0, 5).
    EXPECT_EQ(target.Position(), Vector3(2, 0, 5));
    world.RunFrames(30);
    EXPECT_NEAR(target.Position().z, 5, 1e-4);
    world.RunFrames(30);
    // Half of the one second from z 5 to z 30 gives 5 + 12.5 = 17.5. One frame moves about 0.42,
    // so the tolerance is less than a frame.
    EXPECT_NEAR(target.Position().z, 17.5, 0.3);  // linear, halfway
    // The odd frame beyond 30 makes sure the move has ended despite rounding in the summed frame
    // times.
    world.RunFrames(31);
    EXPECT_NEAR(target.Position().z, 30, 1e-4);
    EXPECT_EQ(target.Position().x, 2);
}

TEST_F(Cameras, ShakeLastsSeventyFiveMillisecondsAndLeavesNoNoise) {
    cams->ShakeMainCam();
    EXPECT_EQ(services.haptics->Count(HapticKind::Warning), 1u);
    EXPECT_FLOAT_EQ(main->amplitudeGain, 0.75f);
    EXPECT_FLOAT_EQ(main->frequencyGain, 3);
    world.RunFrames(4);  // 0.067 s
    EXPECT_FLOAT_EQ(main->amplitudeGain, 0.75f);
    world.Step();  // 0.083 s
    EXPECT_FLOAT_EQ(main->amplitudeGain, 0);
    EXPECT_FLOAT_EQ(main->frequencyGain, 0);
    // The shake belongs to the main camera alone.
    EXPECT_FLOAT_EQ(finish->amplitudeGain, 0);
}
