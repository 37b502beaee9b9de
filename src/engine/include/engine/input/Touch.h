#pragma once
// One finger on the screen, as Input::GetTouch gives it. Positions are screen
// pixels with a bottom-left origin.
#include <cstdint>

#include "engine/runtime/Math.h"

namespace engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vector2 position{};
    Vector2 deltaPosition{};
    TouchPhase phase = TouchPhase::Stationary;
};

}  // namespace engine
