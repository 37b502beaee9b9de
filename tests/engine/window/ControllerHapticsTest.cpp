// Game controllers in the window: haptics rumble them and the left stick
// reaches the game's input, with a software controller plugged in.
#include "window/ControllerHaptics.h"

#include <gtest/gtest.h>

#ifndef __EMSCRIPTEN__
#include "backends/desktop/VirtualController.h"
#endif
#include "engine/input/Input.h"
#include "engine/runtime/World.h"
#include "input/InputSystem.h"
#include "services/LocalServices.h"
#include "store/SettingsStore.h"
#include "window/WindowInputSource.h"

namespace engine {
namespace {

TEST(ControllerHaptics, HapticsRumbleAPluggedInControllerAndItsStickSteers) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs a window and SDL's virtual controller; node has neither";
#else
    WindowConfig config;
    config.hidden = true;
    Result<std::unique_ptr<Window> > opened = Window::Open(config);
    ASSERT_TRUE(opened) << opened.Error();
    std::unique_ptr<Window> window = std::move(opened).Value();
    std::unique_ptr<SettingsStore> store = SettingsStore::Open("");
    LocalHaptics haptics(*store);
    haptics.SetRumbleHandler(ControllerRumbleHandler(*window));

    // Nothing plugged in: the haptic is only recorded.
    EXPECT_FALSE(window->Rumble(1, 1, 0.1f));
    Result<std::unique_ptr<VirtualController> > attached = VirtualController::Attach();
    ASSERT_TRUE(attached) << attached.Error();
    std::unique_ptr<VirtualController> pad = std::move(attached).Value();
    World world;
    InputSystem::Of(world).UseSource<WindowInputSource>(*window);
    world.Step();
    ASSERT_EQ(window->ControllerCount(), 1);

    haptics.Play(HapticKind::Failure, false, true, -1);
    ASSERT_FALSE(pad->Rumbles().empty());
    HapticRumble expected = RumbleFor(HapticKind::Failure);
    EXPECT_NEAR(pad->Rumbles().back().lowFrequency, expected.lowFrequency, 1e-3f);
    EXPECT_NEAR(pad->Rumbles().back().highFrequency, expected.highFrequency, 1e-3f);
    // A haptic that asks for no controller rumble leaves it still.
    size_t before = pad->Rumbles().size();
    haptics.Play(HapticKind::Success, false, false, -1);
    EXPECT_EQ(pad->Rumbles().size(), before);

    pad->SetLeftStick({0.5f, 1.0f});
    world.Step();
    EXPECT_NEAR(Input::ControllerStick().x, 0.5f, 1e-3f);
    EXPECT_NEAR(Input::ControllerStick().y, 1.0f, 1e-3f);

    pad.reset();  // unplugged
    world.Step();
    EXPECT_EQ(window->ControllerCount(), 0);
    EXPECT_EQ(Input::ControllerStick(), Vector2(0, 0));
#endif
}

}  // namespace
}  // namespace engine
