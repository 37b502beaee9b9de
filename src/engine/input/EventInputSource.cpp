/*
 * Gathers window events into one pending InputFrame and hands a copy of it to each Poll. Held
 * buttons, keys, touches, positions and the stick carry over from poll to poll, while in-frame
 * flags and deltas are cleared once copied. Touches stay packed in order of arrival, so index 0 is
 * the oldest finger still down.
 */
#include "input/EventInputSource.h"

namespace engine {
namespace {
bool ValidButton(int b) {
    return b >= 0 && b < kMouseButtonCount;
}
}  // namespace

void EventInputSource::MouseButtonDown(int button, Vector2 position) {
    // Comes before the button check, so the position and delta are updated even for a button that
    // is out of range.
    MouseMove(position);
    if (!ValidButton(button)) return;
    auto i = static_cast<size_t>(button);
    pending_.mouseHeld[i] = true;
    // Kept apart from mouseHeld: an up event before the next Poll clears the held flag, and this
    // one still shows the press.
    pending_.mousePressedInFrame[i] = true;
}

void EventInputSource::MouseButtonUp(int button, Vector2 position) {
    MouseMove(position);
    if (!ValidButton(button)) return;
    auto i = static_cast<size_t>(button);
    pending_.mouseHeld[i] = false;
    pending_.mouseReleasedInFrame[i] = true;
}

void EventInputSource::MouseMove(Vector2 position) {
    // The first position has nothing to be measured from. Without the test, a cursor first seen at
    // (800, 600) would read as a jump of that size.
    if (hasMousePosition_) pending_.mouseDelta += position - pending_.mousePosition;
    pending_.mousePosition = position;
    hasMousePosition_ = true;
}

void EventInputSource::MouseMotion(Vector2 delta) {
    pending_.mouseDelta += delta;
}

int EventInputSource::FindTouch(int fingerId) const {
    for (int i = 0; i < pending_.touchCount; ++i)
        if (pending_.touches[static_cast<size_t>(i)].fingerId == fingerId) return i;
    return -1;
}

void EventInputSource::TouchDown(int fingerId, Vector2 position) {
    // A repeated down for a tracked finger is dropped, and so is an eleventh finger, whose later
    // moves and ups then find no entry.
    if (FindTouch(fingerId) >= 0 || pending_.touchCount >= kMaxTouches) return;
    Touch& t = pending_.touches[static_cast<size_t>(pending_.touchCount++)];
    t.fingerId = fingerId;
    t.position = position;
    t.deltaPosition = {};
    t.phase = TouchPhase::Began;
}

void EventInputSource::TouchMove(int fingerId, Vector2 position) {
    int i = FindTouch(fingerId);
    if (i < 0) return;
    Touch& t = pending_.touches[static_cast<size_t>(i)];
    // Adds up over several moves between polls: x going 10, 14, 20 gives 4 + 6 = 10.
    t.deltaPosition += position - t.position;
    t.position = position;
    // Began has to last until a poll delivers it, since TouchUp recognises a tap by it.
    if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
}

void EventInputSource::TouchUp(int fingerId, Vector2 position) {
    int i = FindTouch(fingerId);
    if (i < 0) return;
    // The first finger lifted before any frame saw it: still a tap.
    if (i == 0 && pending_.touches[0].phase == TouchPhase::Began) {
        pending_.touchTappedInFrame = true;
        pending_.touchTapPosition = position;
    }
    // Shifting the later fingers down keeps the order of arrival; moving the last one into the gap
    // would not.
    for (int k = i; k + 1 < pending_.touchCount; ++k)
        pending_.touches[static_cast<size_t>(k)] = pending_.touches[static_cast<size_t>(k) + 1];
    --pending_.touchCount;
}

void EventInputSource::KeyDown(std::string_view name) {
    int k = KeyIndex(name);
    if (k < 0) return;
    pending_.keysHeld.set(static_cast<size_t>(k));
    pending_.keysPressedInFrame.set(static_cast<size_t>(k));
}

void EventInputSource::KeyUp(std::string_view name) {
    int k = KeyIndex(name);
    if (k < 0) return;
    pending_.keysHeld.reset(static_cast<size_t>(k));
    pending_.keysReleasedInFrame.set(static_cast<size_t>(k));
}

void EventInputSource::SetControllerStick(Vector2 stick) {
    pending_.controllerStick = {Mathf::Clamp(stick.x, -1.0f, 1.0f), Mathf::Clamp(stick.y, -1.0f, 1.0f)};
}

void EventInputSource::SetControllerConnected(bool connected) {
    pending_.controllerConnected = connected;
    if (!connected) pending_.controllerStick = {};
}

void EventInputSource::ReleaseAll() {
    for (int b = 0; b < kMouseButtonCount; ++b) {
        auto i = static_cast<size_t>(b);
        if (pending_.mouseHeld[i]) pending_.mouseReleasedInFrame[i] = true;
        pending_.mouseHeld[i] = false;
    }
    // Or-ed in, so releases already noted since the last poll are kept.
    pending_.keysReleasedInFrame |= pending_.keysHeld;
    pending_.keysHeld.reset();
    pending_.touchCount = 0;
    pending_.controllerStick = {};
}

void EventInputSource::Poll(World&, InputFrame& frame) {
    // Copy first, clear second: the other way round the presses, releases and deltas would be
    // lost.
    frame = pending_;
    pending_.BeginFrame();
}

}  // namespace engine
