/*
 * Feeds raw mouse, touch and key events into an EventInputSource and checks what the static Input
 * queries report. Events are queued on the source between steps, and the next World::Step turns
 * them into the state of one frame. Down and up flags therefore describe that single frame, while
 * held state lasts until a release. The order is events, Step, then checks; a query made before
 * the Step would still see the previous frame.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/runtime/World.h"
#include "input/EventInputSource.h"
#include "input/InputSystem.h"

using namespace engine;

namespace {
// Members stand in the order held, down, up, which the braced values in the tests rely on.
struct Flags {
    bool held, down, up;
};
Flags Pointer() {
    return {Input::GetPointer(), Input::GetPointerDown(), Input::GetPointerUp()};
}
// Compares the three flags separately, so a failure shows which one is wrong; the text names the
// moment in the test.
void ExpectPointer(Flags want, const char* when) {
    Flags got = Pointer();
    EXPECT_EQ(got.held, want.held) << when;
    EXPECT_EQ(got.down, want.down) << when;
    EXPECT_EQ(got.up, want.up) << when;
}
}  // namespace

TEST(Input, PointerPressAndReleaseFlagsLastOneFrame) {
    World world;
    auto& src = InputSystem::Of(world).UseSource<EventInputSource>();

    // Button 0 acts as the pointer. Its press is seen at the next step, not here.
    src.MouseButtonDown(0, {10, 20});
    world.Step();
    ExpectPointer({true, true, false}, "press frame");
    EXPECT_EQ(Input::PointerPosition(), (Vector2{10, 20}));
    world.Step();
    ExpectPointer({true, false, false}, "held frame");
    src.MouseButtonUp(0, {12, 20});
    world.Step();
    ExpectPointer({false, false, true}, "release frame");
    world.Step();
    ExpectPointer({false, false, false}, "after release");

    // A touch works as the primary pointer as well.
    src.TouchDown(7, {300, 400});
    world.Step();
    ExpectPointer({true, true, false}, "touch begins");
    EXPECT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::PointerPosition(), (Vector2{300, 400}));
    // The finger keeps its id 7 from down to up; the id ties the three events to one touch.
    src.TouchMove(7, {320, 410});
    world.Step();
    src.TouchUp(7, {320, 410});
    world.Step();
    ExpectPointer({false, false, true}, "touch ends");
    // The release is where the finger lifted, not where the mouse is.
    EXPECT_EQ(Input::PointerPosition(), (Vector2{320, 410}));
}

// Two fingers: the pointer stays with the finger that took it. When that one
// lifts the pointer lets go, though another finger rests on the screen (the
// joystick ends rather than steering towards the resting finger); a finger
// put down after that takes it again.
TEST(Input, ThePointerEndsWithItsFingerWhileAnotherRests) {
    World world;
    auto& src = InputSystem::Of(world).UseSource<EventInputSource>();
    src.TouchDown(1, {100, 100});
    world.Step();
    // The second finger must not take the pointer or give a second down flag: the position follows
    // finger 1 to x = 140.
    src.TouchDown(2, {900, 900});
    src.TouchMove(1, {140, 100});
    world.Step();
    ExpectPointer({true, false, false}, "second finger down");
    EXPECT_EQ(Input::PointerPosition(), (Vector2{140, 100}));
    src.TouchUp(1, {140, 100});
    world.Step();
    ExpectPointer({false, false, true}, "steering finger lifted");
    EXPECT_EQ(Input::PointerPosition(), (Vector2{140, 100}));
    EXPECT_EQ(Input::TouchCount(), 1);
    // Movement of a finger that does not own the pointer must not press it again.
    src.TouchMove(2, {905, 900});
    world.Step();
    ExpectPointer({false, false, false}, "the resting finger moves");
    src.TouchDown(3, {300, 300});
    world.Step();
    ExpectPointer({true, true, false}, "a new touch");
    EXPECT_EQ(Input::PointerPosition(), (Vector2{300, 300}));
    // Finger 3 owns the pointer now, so lifting finger 2 must give no up flag.
    src.TouchUp(2, {905, 900});
    src.TouchMove(3, {320, 300});
    world.Step();
    ExpectPointer({true, false, false}, "the resting finger lifts");
    EXPECT_EQ(Input::PointerPosition(), (Vector2{320, 300}));
}

// Press and release can both arrive before one step. Neither may be lost, so that frame reports
// down and up together while held is already false.
TEST(Input, TapsBetweenTwoFramesStillPressAndRelease) {
    World world;
    auto& src = InputSystem::Of(world).UseSource<EventInputSource>();
    src.MouseButtonDown(0, {5, 5});
    src.MouseButtonUp(0, {5, 5});
    world.Step();
    ExpectPointer({false, true, true}, "mouse tap");
    world.Step();
    ExpectPointer({false, false, false}, "after mouse tap");

    src.TouchDown(1, {50, 60});
    src.TouchUp(1, {50, 60});
    world.Step();
    ExpectPointer({false, true, true}, "touch tap");
    EXPECT_EQ(Input::PointerPosition(), (Vector2{50, 60}));

    src.KeyDown("Space");
    src.KeyUp("Space");
    world.Step();
    EXPECT_TRUE(Input::GetKeyDown("space"));
    EXPECT_TRUE(Input::GetKeyUp("space"));
    EXPECT_FALSE(Input::GetKey("space"));
}

TEST(Input, KeysButtonsAndAxes) {
    World world;
    auto& src = InputSystem::Of(world).UseSource<EventInputSource>();
    src.KeyDown("Left Alt");  // window layers name keys in their own case
    // Pressed at the origin, which is where the mouse movement measured below starts.
    src.MouseButtonDown(1, {0, 0});
    src.MouseMove({10, 10});
    // Both moves fall in one frame and add up: 10 + 20 = 30 across and 10 - 5 = 5 along y.
    src.MouseMove({30, 5});
    src.SetControllerStick({0.5f, -2.0f});
    world.Step();
    EXPECT_TRUE(Input::GetKey("left alt"));
    EXPECT_TRUE(Input::GetKeyDown("left alt"));
    EXPECT_FALSE(Input::GetKey("nonsense"));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetPointer());  // the right button is not the pointer
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 30 * Input::kMouseAxisPerPixel);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), 5 * Input::kMouseAxisPerPixel);
    EXPECT_FLOAT_EQ(Input::GetAxis("Controller Y"), -1.0f);  // clamped

    world.Step();
    EXPECT_TRUE(Input::GetKey("left alt"));
    EXPECT_FALSE(Input::GetKeyDown("left alt"));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.0f);  // no movement this frame
    // The key went down as "Left Alt"; the release must match it whatever the case.
    src.KeyUp("left alt");
    world.Step();
    EXPECT_TRUE(Input::GetKeyUp("left alt"));

    // The right button is still down from the first frame. Releasing everything must show as an
    // ordinary up flag in the next frame, so code waiting for a release gets one.
    src.ReleaseAll();
    world.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_FALSE(Input::GetMouseButton(1));
}
