#pragma once
// What game code reads of the player's input: the primary pointer (left
// mouse button or one finger), mouse buttons and axes, keys by name, a game
// controller's left stick and the touches. The state is a snapshot taken
// once per frame at the input phase (see InputSystem); pressed and released
// flags last exactly that one frame.
#include <string_view>

#include "engine/input/Keys.h"
#include "engine/input/Touch.h"
#include "engine/runtime/Math.h"

namespace engine {

struct InputFrame;  // a source's raw frame (input/InputFrame.h)

class Input {
public:
    // Primary pointer: the left mouse button, or the finger put down first
    // while no finger held it, until that finger lifts (another finger left
    // resting on the screen does not take it over; a new touch does).
    static bool GetPointer();
    static bool GetPointerDown();
    static bool GetPointerUp();
    // Pixels, bottom-left origin.
    static Vector2 PointerPosition();

    // 0 left, 1 right, 2 middle.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);

    // "Mouse X" and "Mouse Y": the mouse movement of this frame in axis units
    // (kMouseAxisPerPixel per pixel, up positive). "Controller X" and
    // "Controller Y": the controller's left stick, −1…1. Unknown names read 0.
    static float GetAxis(std::string_view name);
    static constexpr float kMouseAxisPerPixel = 0.1f;
    static Vector2 ControllerStick();

    // Keys by name ("w", "escape", "left alt"); an unknown name reads false.
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);
    // By index from KeyIndex, for loops that must not look names up.
    static bool GetKey(int keyIndex);
    static bool GetKeyDown(int keyIndex);

    static int TouchCount();
    static const Touch& GetTouch(int index);

    // A scripted stick value, when a script drives the stick this frame.
    static bool HasScriptedStick();
    static Vector2 ScriptedStick();

    // The raw frame the snapshot was taken from.
    static const InputFrame& Frame();

    // ---- for the input system and tests ---------------------------------
    // Takes the next frame's snapshot: pressed / released flags come from
    // the change against the previous snapshot and from the frame's in-frame
    // presses.
    static void Apply(const InputFrame& frame);
    // Back to nothing held (a new world, a test).
    static void Reset();
};

}  // namespace engine
