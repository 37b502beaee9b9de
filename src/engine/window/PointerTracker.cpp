/*
 * Merges mouse and finger events into one pointer. Held state persists between polls, while the
 * pressed and released marks are set only on a change and last until BeginPoll.
 */
#include "window/PointerTracker.h"

namespace engine {

void PointerTracker::MouseButton(InputSnapshot& in, bool down, Vector2 at) {
    in.pointerPosition = at;
    if (down && !in.pointerHeld) in.pointerPressed = true;
    if (!down && in.pointerHeld) in.pointerReleased = true;
    in.pointerHeld = mouseHeld_ = down;
}

void PointerTracker::Finger(InputSnapshot& in, long long fingerId, Phase phase, Vector2 at) {
    if (phase == Phase::Down) {
        ++in.touchCount;
        // Later fingers only change touchCount; they do not take over when the first one lifts.
        if (firstFinger_ < 0) {
            firstFinger_ = fingerId;
            in.touchActive = true;
            if (!in.pointerHeld) in.pointerPressed = true;
            in.pointerHeld = true;
        }
    } else if (phase == Phase::Up) {
        in.touchCount = in.touchCount > 0 ? in.touchCount - 1 : 0;
    }
    if (fingerId != firstFinger_) return;
    in.touchPosition = in.pointerPosition = at;
    if (phase == Phase::Up) {
        firstFinger_ = -1;
        in.touchActive = false;
        // While the mouse button is still down, lifting the finger does not release the pointer.
        if (!mouseHeld_) {
            in.pointerHeld = false;
            in.pointerReleased = true;
        }
    }
}

void PointerTracker::ReleaseAll(InputSnapshot& in) {
    // With nothing held, no release is reported.
    if (!mouseHeld_ && firstFinger_ < 0) return;
    in.pointerHeld = false;
    in.pointerReleased = true;
    in.touchActive = false;
    in.touchCount = 0;
    mouseHeld_ = false;
    firstFinger_ = -1;
}

}  // namespace engine
