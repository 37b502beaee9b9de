#pragma once
// The raw input of one frame as a source delivers it: what is held at the
// start of the frame, plus presses and releases that began and ended inside
// it (a quick tap between two frames must still count). Positions are screen
// pixels with a bottom-left origin.
#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "engine/input/Keys.h"
#include "engine/input/Touch.h"
#include "engine/runtime/Math.h"

namespace engine {

inline constexpr int kMouseButtonCount = 3;  // left, right, middle
inline constexpr int kMaxTouches = 10;
inline constexpr int kKeyCount = 96;

struct InputFrame {
    // Mouse
    std::array<bool, kMouseButtonCount> mouseHeld{};
    std::array<bool, kMouseButtonCount> mousePressedInFrame{};
    std::array<bool, kMouseButtonCount> mouseReleasedInFrame{};
    Vector2 mousePosition{};
    Vector2 mouseDelta{};  // pixels moved since the last frame
    // Touches still down, first finger first.
    std::array<Touch, kMaxTouches> touches{};
    int touchCount = 0;
    // A first touch that began and ended within the frame.
    bool touchTappedInFrame = false;
    Vector2 touchTapPosition{};
    // Keys by index (see KeyIndex).
    std::bitset<kKeyCount> keysHeld;
    std::bitset<kKeyCount> keysPressedInFrame;
    std::bitset<kKeyCount> keysReleasedInFrame;
    // A game controller's left stick, −1…1 on each axis, up positive.
    Vector2 controllerStick{};
    bool controllerConnected = false;
    // A stick value from a script; when present it overrides the on-screen
    // joystick's own reading.
    bool hasScriptedStick = false;
    Vector2 scriptedStick{};

    // Clears the in-frame flags and deltas, keeping what is held.
    void BeginFrame();
};

}  // namespace engine
