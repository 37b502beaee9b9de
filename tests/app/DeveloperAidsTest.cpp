// --free-camera and --fps on the real park: the free camera takes the main
// camera from the rig and W A S D fly it rather than walk the keeper; the
// frame time reaches the overlay.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Joystick.h"
#include "engine/render/Gui.h"
#include "input/EventInputSource.h"
#include "input/InputSystem.h"
#include "player/PlayerMovements.h"
#include "scene/FPSCamera.h"

using namespace engine;

TEST(DeveloperAids, FreeCameraFliesWithTheKeysInsteadOfTheKeeper) {
    engine::Result<CommandLine> parsed =
        ParseCommandLine({"--headless", "--memory-store", "--free-camera", "--fps", "--seed", "1", "--scene",
                          std::string(PARK_SOURCE_DIR) + "/assets/scenes/park.json"});
    ASSERT_TRUE(parsed) << parsed.Error();
    GameSession session(*parsed);
    ASSERT_EQ(session.Setup(), 0);
    World& w = session.GetWorld();
    w.RunFrames(60);
    Camera* cam = Camera::Main();
    ASSERT_NE(cam, nullptr);
    EXPECT_NE(cam->GetComponent<FPSCamera>(), nullptr);
    EXPECT_FALSE(cam->GetComponent<CameraBrain>()->IsLive());
    ASSERT_FALSE(Gui::Labels().empty());
    EXPECT_NE(Gui::TextOf(Gui::Labels()[0]).find(" ms ("), std::string_view::npos);

    PlayerMovements* keeper = w.FindObjectOfType<PlayerMovements>();
    ASSERT_NE(keeper, nullptr);
    Vector3 keeperStart = keeper->GetTransform().Position();
    Vector3 camStart = cam->GetTransform().Position();
    Vector3 forward = cam->GetTransform().Forward();
    auto& keys = InputSystem::Of(w).UseSource<EventInputSource>();
    keys.KeyDown("w");
    w.RunFrames(60);
    // About 8 world units in one second, along the way the camera looks.
    Vector3 flown = cam->GetTransform().Position() - camStart;
    EXPECT_NEAR(Vector3::Dot(flown, forward), 8.0f, 0.5f);
    EXPECT_LT(Vector3::Distance(keeper->GetTransform().Position(), keeperStart), 0.05f);
}
