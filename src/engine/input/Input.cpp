/*
 * Keeps one process-wide snapshot of the input and answers the static queries from it. Apply
 * compares each new InputFrame with the one stored before to find what went down or up, and merges
 * the left mouse button and one followed finger into a single pointer. The getters only read, so
 * their answers hold until the next Apply or Reset. Nothing here locks, so calls from several
 * threads need ordering by the caller.
 */
#include "engine/input/Input.h"

#include <array>
#include <bitset>

#include "input/InputFrame.h"

namespace engine {
namespace {
struct Snapshot {
    // The last applied frame, which serves as the previous one when the next Apply looks for
    // changes.
    InputFrame frame;
    bool pointerHeld = false;
    bool pointerDown = false;
    bool pointerUp = false;
    Vector2 pointerPosition{};
    std::array<bool, kMouseButtonCount> mouseDown{};
    std::array<bool, kMouseButtonCount> mouseUp{};
    std::bitset<kKeyCount> keysDown;
    std::bitset<kKeyCount> keysUp;
    // The finger the pointer follows, -1 for none.
    int pointerFinger = -1;
};
Snapshot& State() {
    // Built on first use, so a query made before any Apply finds nothing held.
    static Snapshot s;
    return s;
}
bool ValidButton(int b) {
    return b >= 0 && b < kMouseButtonCount;
}
// The result points into the frame passed in, so Apply can go on using it after overwriting the
// stored frame.
const Touch* FindFinger(const InputFrame& frame, int fingerId) {
    for (int i = 0; i < frame.touchCount; ++i)
        if (frame.touches[static_cast<size_t>(i)].fingerId == fingerId)
            return &frame.touches[static_cast<size_t>(i)];
    return nullptr;
}
}  // namespace

void Input::Apply(const InputFrame& frame) {
    Snapshot& s = State();
    // These three copies must be taken before the snapshot is overwritten, or every comparison
    // below would be of the new state with itself.
    const bool wasHeld = s.pointerHeld;
    const std::array<bool, kMouseButtonCount> mouseWas = s.frame.mouseHeld;
    const std::bitset<kKeyCount> keysWere = s.frame.keysHeld;
    // The pointer follows one finger: the first one put down while no finger
    // held it. When that finger lifts the pointer lets go, even with other
    // fingers resting on the screen (a resting thumb must not become the
    // stick); only a finger put down after that takes the pointer again.
    const bool fingerWas = s.pointerFinger >= 0;
    const Touch* finger = fingerWas ? FindFinger(frame, s.pointerFinger) : nullptr;
    if (!fingerWas) {
        for (int i = 0; i < frame.touchCount && !finger; ++i) {
            const Touch& t = frame.touches[static_cast<size_t>(i)];
            // s.frame is still the previous frame here. With fingers 1 and 2 down and 1 lifted,
            // finger 2 is found in the previous frame on the next Apply and is passed over.
            if (!FindFinger(s.frame, t.fingerId)) finger = &t;
        }
    }
    s.pointerFinger = finger ? finger->fingerId : -1;
    s.frame = frame;

    for (int b = 0; b < kMouseButtonCount; ++b) {
        auto i = static_cast<size_t>(b);
        // The second term catches a press and release between two frames, where held is false both
        // before and after. Down and up can then both be true in one frame.
        s.mouseDown[i] = (frame.mouseHeld[i] && !mouseWas[i]) || frame.mousePressedInFrame[i];
        s.mouseUp[i] = (!frame.mouseHeld[i] && mouseWas[i]) || frame.mouseReleasedInFrame[i];
    }
    s.keysDown = (frame.keysHeld & ~keysWere) | frame.keysPressedInFrame;
    // A key held before and not now gives ~0 & 1 = 1.
    s.keysUp = (~frame.keysHeld & keysWere) | frame.keysReleasedInFrame;

    s.pointerHeld = frame.mouseHeld[0] || finger != nullptr;
    const bool tapped = frame.mousePressedInFrame[0] || frame.touchTappedInFrame;
    s.pointerDown = (s.pointerHeld && !wasHeld) || tapped;
    // A tap that is over already reads as down and up in the same frame while pointerHeld stays
    // false. A press that is still held gives down alone.
    s.pointerUp = (!s.pointerHeld && wasHeld) || (tapped && !s.pointerHeld) || frame.mouseReleasedInFrame[0];
    // The sources are tried in order: the followed finger, then a finished tap, then the mouse,
    // with the old position kept when the finger has just lifted.
    if (finger) {
        s.pointerPosition = finger->position;
    } else if (frame.touchTappedInFrame) {
        s.pointerPosition = frame.touchTapPosition;
    } else if (fingerWas && !frame.mouseHeld[0] && !frame.mouseReleasedInFrame[0]) {
        // A finger lifted this frame: the release is where it last touched
        // (a button under it is clicked), not wherever the mouse was left.
    } else {
        s.pointerPosition = frame.mousePosition;
    }
}

void Input::Reset() {
    // The next Apply compares against an empty frame, so whatever is still held then reads as
    // newly pressed.
    State() = Snapshot{};
}

bool Input::GetPointer() {
    return State().pointerHeld;
}
bool Input::GetPointerDown() {
    return State().pointerDown;
}
bool Input::GetPointerUp() {
    return State().pointerUp;
}
Vector2 Input::PointerPosition() {
    return State().pointerPosition;
}

bool Input::GetMouseButton(int button) {
    return ValidButton(button) && State().frame.mouseHeld[static_cast<size_t>(button)];
}
bool Input::GetMouseButtonDown(int button) {
    return ValidButton(button) && State().mouseDown[static_cast<size_t>(button)];
}
bool Input::GetMouseButtonUp(int button) {
    return ValidButton(button) && State().mouseUp[static_cast<size_t>(button)];
}
float Input::GetAxis(std::string_view name) {
    const InputFrame& f = State().frame;
    // Mouse axes are the pixels moved this frame times a fixed factor, not scaled by the frame
    // time. Controller axes are the stick as delivered, and an unknown name reads as 0.
    if (name == "Mouse X") return f.mouseDelta.x * kMouseAxisPerPixel;
    if (name == "Mouse Y") return f.mouseDelta.y * kMouseAxisPerPixel;
    if (name == "Controller X") return f.controllerStick.x;
    if (name == "Controller Y") return f.controllerStick.y;
    return 0.0f;
}
Vector2 Input::ControllerStick() {
    return State().frame.controllerStick;
}

bool Input::GetKey(int keyIndex) {
    // The range test guards bitset::test, which throws for an index past the end; a negative index
    // would turn into a huge one in the cast.
    return keyIndex >= 0 && keyIndex < kKeyCount &&
           State().frame.keysHeld.test(static_cast<size_t>(keyIndex));
}
bool Input::GetKeyDown(int keyIndex) {
    return keyIndex >= 0 && keyIndex < kKeyCount && State().keysDown.test(static_cast<size_t>(keyIndex));
}
bool Input::GetKey(std::string_view name) {
    // An unknown name gives index -1, which the other overload answers with false.
    return GetKey(KeyIndex(name));
}
bool Input::GetKeyDown(std::string_view name) {
    return GetKeyDown(KeyIndex(name));
}
bool Input::GetKeyUp(std::string_view name) {
    int k = KeyIndex(name);
    return k >= 0 && State().keysUp.test(static_cast<size_t>(k));
}

int Input::TouchCount() {
    return State().frame.touchCount;
}
const Touch& Input::GetTouch(int index) {
    // A shared default touch gives an out-of-range index something valid to refer to. A reference
    // to a real touch shows new contents after the next Apply, so copy it to keep it.
    static const Touch kNone{};
    const InputFrame& f = State().frame;
    if (index < 0 || index >= f.touchCount) return kNone;
    return f.touches[static_cast<size_t>(index)];
}

bool Input::HasScriptedStick() {
    return State().frame.hasScriptedStick;
}
Vector2 Input::ScriptedStick() {
    return State().frame.scriptedStick;
}
const InputFrame& Input::Frame() {
    return State().frame;
}

}  // namespace engine
