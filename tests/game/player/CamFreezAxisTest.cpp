/*
 * Checks how a pin component on a camera's own object changes the position the rig computes. Each
 * test moves the keeper, asks the camera for its state and compares the raw position, with a
 * follow offset of (0, 10, -10) throughout.
 */
#include <gtest/gtest.h>

#include "engine/camera/VirtualCamera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "player/CamFreezAxis.h"

using namespace engine;

namespace {

struct PinnedCamera : ::testing::Test {
    World world;
    Transform* target = nullptr;
    VirtualCamera* cam = nullptr;
    CamFreezAxis* pin = nullptr;
    void SetUp() override {
        target = &world.CreateGameObject("Keeper").GetTransform();
        auto& camObj = world.CreateGameObject("MainCam");
        cam = &camObj.AddComponent<VirtualCamera>();
        cam->follow = target;
        cam->followOffset = {0, 10, -10};
        pin = &camObj.AddComponent<CamFreezAxis>();
    }
    // Where the rig puts the camera with the keeper at `keeper`.
    Vector3 Frame(Vector3 keeper) {
        target->SetPosition(keeper);
        return cam->UpdateState(1.0f / 60).rawPosition;
    }
};

}  // namespace

TEST_F(PinnedCamera, DefaultsPinXAndYWhileZFollowsTheRig) {
    // Unpinned, the rig gives (3, 12, -3); X and Y are replaced by 10 and only Z keeps the rig's
    // value.
    EXPECT_EQ(Frame({3, 2, 7}), Vector3(10, 10, -3));
    EXPECT_EQ(Frame({-4, 5, 20}), Vector3(10, 10, 10));

    pin->isZAxis = true;
    pin->Z_Position = -6;
    EXPECT_EQ(Frame({1, 1, 1}), Vector3(10, 10, -6));

    pin->SetEnabled(false);
    EXPECT_EQ(Frame({1, 1, 1}), Vector3(1, 11, -9));
}

TEST_F(PinnedCamera, HeightFloorKeepsTheHighestHeightReached) {
    pin->isYAxis = false;
    pin->isYOnlyUp = true;
    EXPECT_EQ(Frame({0, 2, 0}), Vector3(10, 12, -10));
    EXPECT_EQ(Frame({0, -2, 0}), Vector3(10, 12, -10));  // tries 8, stays at 12
    EXPECT_EQ(Frame({0, 5, 4}), Vector3(10, 15, -6));
    EXPECT_EQ(pin->CamPos(), Vector3(10, 15, -6));

    // With Y pinned the floor applies to the pinned height too.
    pin->isYAxis = true;
    // The floor of 15 left by the earlier frames outlasts the change of mode, so it beats the
    // pinned 9.
    pin->Y_Position = 9;
    EXPECT_EQ(Frame({0, 0, 0}).y, 15);
}
