#pragma once
// What the player did since the last poll, as plain data. Positions are
// drawable pixels with the origin at the bottom left (as the screen maths of
// the engine expects); the primary pointer is the left mouse button or the
// first finger on the screen.
#include <bitset>
#include <cstdint>

#include "engine/runtime/Math.h"

namespace engine {

// Keyboard keys by their USB keyboard usage code (layout independent: the
// key where A sits on a US keyboard is A).
// clang-format off
enum class Key : uint16_t {
    A = 4, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num1 = 30, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9, Num0,
    Return = 40, Escape = 41, Backspace = 42, Tab = 43, Space = 44,
    F1 = 58, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Right = 79, Left = 80, Down = 81, Up = 82,
    LeftControl = 224, LeftShift = 225, LeftAlt = 226, LeftGui = 227,
    RightControl = 228, RightShift = 229, RightAlt = 230, RightGui = 231,
};
// clang-format on

struct InputSnapshot {
    static constexpr int kKeyCount = 256;

    // Primary pointer.
    bool pointerHeld = false;
    bool pointerPressed = false;   // went down during this poll
    bool pointerReleased = false;  // went up during this poll
    Vector2 pointerPosition;
    // Mouse movement during this poll (pixels, y up) and wheel steps.
    Vector2 mouseDelta;
    float wheel = 0.0f;
    // First finger on the screen.
    bool touchActive = false;
    Vector2 touchPosition;
    int touchCount = 0;

    std::bitset<kKeyCount> keysDown, keysPressed, keysReleased;
    bool KeyDown(Key k) const { return Test(keysDown, k); }

    bool focusLost = false;
    bool focusGained = false;
    bool quit = false;
    bool resized = false;
    int width = 0, height = 0;  // drawable size after this poll, pixels

    // Clears what only lasts one poll; held state stays.
    void BeginPoll() {
        pointerPressed = pointerReleased = false;
        mouseDelta = {};
        wheel = 0.0f;
        keysPressed.reset();
        keysReleased.reset();
        focusLost = focusGained = resized = false;
    }

private:
    static bool Test(const std::bitset<kKeyCount>& set, Key k) {
        auto i = static_cast<size_t>(k);
        return i < set.size() && set.test(i);
    }
};

}  // namespace engine
