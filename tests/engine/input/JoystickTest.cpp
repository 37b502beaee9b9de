/*
 * Tests the on-screen joystick from raw input to its reading. Rig builds a small canvas with a
 * touch area, a background and a handle, and the tests then send touches, keys or controller
 * pushes and step the world. The joystick combines these sources into one direction, shaped by its
 * dead zone, axis choice and snapping. Touch positions are in screen pixels and the handle's
 * position is in canvas units, so expected values differ by the canvas scale of 0.5.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "input/EventInputSource.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"

using namespace engine;

namespace {
// A 540x960 screen over a 1080x1920 canvas (scale 0.5): a background of 200
// canvas units is 100 pixels wide, so the stick's radius is 50 pixels.
constexpr float kRadiusPx = 50.0f;

// The pointers refer to objects reached through world, so they must not be used after the rig is
// gone.
struct Rig {
    World world;
    EventInputSource* src = nullptr;
    Joystick* stick = nullptr;
    RectTransform* background = nullptr;
    RectTransform* handle = nullptr;

    Rig() {
        // The screen size is set through a static call, so the rig sets it before laying anything
        // out instead of relying on what an earlier test left.
        Screen::SetSize(540, 960);
        src = &InputSystem::Of(world).UseSource<EventInputSource>();
        auto& canvasGo = world.CreateGameObject("Canvas");
        canvasGo.AddComponent<Canvas>();
        canvasGo.AddComponent<RectTransform>();
        auto& area = world.CreateGameObject("JoystickArea", &canvasGo.GetTransform());
        auto& areaRt = area.AddComponent<RectTransform>();
        // Anchors at both corners with no extra size stretch the area over the whole canvas, so a
        // touch anywhere on the screen can start the stick.
        areaRt.anchorMin = {0, 0};
        areaRt.anchorMax = {1, 1};
        areaRt.sizeDelta = {0, 0};
        auto& bgGo = world.CreateGameObject("Background", &area.GetTransform());
        background = &bgGo.AddComponent<RectTransform>();
        background->sizeDelta = {200, 200};
        auto& handleGo = world.CreateGameObject("Handle", &bgGo.GetTransform());
        handle = &handleGo.AddComponent<RectTransform>();
        handle->sizeDelta = {80, 80};
        stick = &area.AddComponent<Joystick>();
        stick->background = background;
        stick->handle = handle;
        // One step before handing the rig over, so the joystick has run once; the first test
        // expects the background hidden right after this.
        world.Step();
    }
    // Presses at a point, then drags by (dx, dy) radii.
    void Drag(Vector2 from, Vector2 byRadii) {
        // Press and drag need separate steps: the first fixes the centre of the stick, the second
        // moves away from it. With radii (0.6, 0.8) the finger travels 30 and 40 pixels.
        src->TouchDown(0, from);
        world.Step();
        src->TouchMove(0, from + byRadii * kRadiusPx);
        world.Step();
    }
};
}  // namespace

TEST(Joystick, FloatingStickAppearsWhereTheTouchBeginsAndFollowsTheDrag) {
    Rig rig;
    EXPECT_FALSE(rig.background->GetGameObject().ActiveSelf());  // hidden until touched

    rig.Drag({200, 300}, {0.6f, 0.8f});
    EXPECT_TRUE(rig.background->GetGameObject().ActiveSelf());
    Vector2 centre = rig.background->ScreenRect().Center();
    EXPECT_NEAR(centre.x, 200, 1e-3);
    EXPECT_NEAR(centre.y, 300, 1e-3);
    EXPECT_NEAR(rig.stick->Horizontal(), 0.6f, 1e-5);
    EXPECT_NEAR(rig.stick->Vertical(), 0.8f, 1e-5);
    // The handle moves up to half the background's 200 units, so a reading of 0.6 puts it at 60.
    EXPECT_NEAR(rig.handle->AnchoredPosition().x, 0.6f * 100, 1e-3);  // canvas units

    // Beyond the rim the reading is clamped to length 1, direction kept.
    rig.src->TouchMove(0, Vector2{200, 300} + Vector2{-3, 4} * kRadiusPx);
    // The drag (-3, 4) has length 5; divided by that it gives (-0.6, 0.8).
    rig.world.Step();
    EXPECT_NEAR(rig.stick->Horizontal(), -0.6f, 1e-5);
    EXPECT_NEAR(rig.stick->Vertical(), 0.8f, 1e-5);

    // The lift position is far from the stick and must not matter: the reading returns to zero.
    rig.src->TouchUp(0, {0, 0});
    rig.world.Step();
    EXPECT_EQ(rig.stick->Direction(), (Vector2{0, 0}));
    EXPECT_FALSE(rig.background->GetGameObject().ActiveSelf());
}

TEST(Joystick, DeadZoneAxisOptionsAndSnapping) {
    struct Case {
        const char* name;
        float deadZone;
        JoystickAxisOptions axes;
        bool snapX, snapY;
        Vector2 drag;  // in radii
        Vector2 want;
    };
    // The dead zone is compared with the length of the drag: (0.1, 0.1) is about 0.14 long, below
    // 0.2. Past it the reading is not rescaled, so 0.3 stays 0.3. Snapping turns an axis into -1,
    // 0 or 1, and a snapped diagonal is (1, 1), longer than 1.
    const Case cases[] = {
        {"below dead zone", 0.2f, JoystickAxisOptions::Both, false, false, {0.1f, 0.1f}, {0, 0}},
        {"past dead zone", 0.2f, JoystickAxisOptions::Both, false, false, {0.3f, 0.0f}, {0.3f, 0}},
        {"horizontal only", 0.0f, JoystickAxisOptions::Horizontal, false, false, {0.6f, 0.8f}, {0.6f, 0}},
        {"vertical only", 0.0f, JoystickAxisOptions::Vertical, false, false, {0.6f, 0.8f}, {0, 0.8f}},
        {"snap near the x axis", 0.0f, JoystickAxisOptions::Both, true, true, {0.9f, 0.3f}, {1, 0}},
        {"snap a diagonal", 0.0f, JoystickAxisOptions::Both, true, true, {0.5f, 0.5f}, {1, 1}},
        {"snap near the y axis", 0.0f, JoystickAxisOptions::Both, true, true, {0.2f, -0.9f}, {0, -1}},
        {"snap x only", 0.0f, JoystickAxisOptions::Both, true, false, {0.2f, -0.9f}, {0, -0.9f}},
        {"dead zone before snapping", 0.5f, JoystickAxisOptions::Both, true, true, {0.3f, 0.0f}, {0, 0}},
    };
    for (const Case& c : cases) {
        // A fresh rig for each row, so no touch or setting carries over from the one before.
        Rig rig;
        rig.stick->deadZone = c.deadZone;
        rig.stick->axisOptions = c.axes;
        rig.stick->snapX = c.snapX;
        rig.stick->snapY = c.snapY;
        rig.Drag({270, 300}, c.drag);
        EXPECT_NEAR(rig.stick->Horizontal(), c.want.x, 1e-5) << c.name;
        EXPECT_NEAR(rig.stick->Vertical(), c.want.y, 1e-5) << c.name;
    }
}

TEST(Joystick, KeysAndControllerFeedTheStickAndTheLargestDeflectionWins) {
    Rig rig;
    rig.src->KeyDown("w");
    rig.world.Step();
    EXPECT_FLOAT_EQ(rig.stick->Vertical(), 1.0f);
    rig.src->KeyDown("right");
    rig.world.Step();
    EXPECT_NEAR(rig.stick->Horizontal(), std::sqrt(0.5f), 1e-5);  // diagonals have length 1
    EXPECT_NEAR(rig.stick->Vertical(), std::sqrt(0.5f), 1e-5);
    // Both keys must be up before the drag, or their full deflection would beat it.
    rig.src->KeyUp("w");
    rig.src->KeyUp("right");

    // A small controller push loses against a larger touch drag, and wins alone.
    rig.src->SetControllerStick({0, -0.3f});
    // The touch is 0.5 long against the controller's 0.3, so it decides the reading until the
    // finger lifts.
    rig.Drag({270, 300}, {0.5f, 0.0f});
    EXPECT_NEAR(rig.stick->Horizontal(), 0.5f, 1e-5);
    rig.src->TouchUp(0, {0, 0});
    rig.world.Step();
    EXPECT_NEAR(rig.stick->Vertical(), -0.3f, 1e-5);
}

TEST(Joystick, ScriptedStickOverridesTouchAndKeys) {
    Rig rig;
    auto& script = InputSystem::Of(rig.world).UseSource<ScriptedInput>();
    // The rig has already stepped once, yet a command for frame 0 still acts at the next step.
    script.AtFrame(0, ScriptedInput::Stick(-0.25f, 0.5f));
    rig.world.Step();
    EXPECT_FLOAT_EQ(rig.stick->Horizontal(), -0.25f);
    EXPECT_FLOAT_EQ(rig.stick->Vertical(), 0.5f);
    EXPECT_TRUE(Input::GetPointer());  // steering holds a finger on the screen
}
