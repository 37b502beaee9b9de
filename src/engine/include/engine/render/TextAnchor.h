#pragma once
// Where a text sits in its rectangle: the overlay's labels (Gui) and the
// renderer's text items share it.
#include <cstdint>

namespace engine {

// Same order as the interface text widget's alignment.
enum class TextAnchor : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

}  // namespace engine
