#pragma once
// The primary pointer of an InputSnapshot, made from a window's raw events:
// the left mouse button or the first finger on the screen, whichever holds
// it. Both windows (SDL's and the browser page's) feed their events here,
// so the pointer means the same on each.
#include "engine/runtime/Math.h"
#include "window/InputSnapshot.h"

namespace engine {

class PointerTracker {
public:
    enum class Phase { Down, Move, Up };
    // The left mouse button went down or up at `at` (pixels, bottom left).
    void MouseButton(InputSnapshot& in, bool down, Vector2 at);
    // A finger event; the first finger down drives the pointer until it lifts.
    void Finger(InputSnapshot& in, long long fingerId, Phase phase, Vector2 at);
    // Lets go of the pointer (the window lost the player's attention).
    void ReleaseAll(InputSnapshot& in);

private:
    long long firstFinger_ = -1;
    bool mouseHeld_ = false;
};

}  // namespace engine
