#pragma once
// Input fed by a window: the window layer pushes its raw events (or state)
// as they arrive between frames, and the next frame sees them all. A press
// and release that both arrive between two frames still read as pressed and
// released in that frame. Positions are pixels with a bottom-left origin
// (flip the window's top-left y before pushing).
#include <string_view>

#include "input/InputSource.h"

namespace engine {

class EventInputSource final : public InputSource {
public:
    void MouseButtonDown(int button, Vector2 position);
    void MouseButtonUp(int button, Vector2 position);
    // Absolute position; the delta is accumulated from successive positions.
    void MouseMove(Vector2 position);
    // Relative motion (a locked cursor reports only this).
    void MouseMotion(Vector2 delta);

    void TouchDown(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchUp(int fingerId, Vector2 position);

    // Keys by name; unknown names are ignored.
    void KeyDown(std::string_view name);
    void KeyUp(std::string_view name);

    // Controller left stick, −1…1, up positive.
    void SetControllerStick(Vector2 stick);
    void SetControllerConnected(bool connected);

    // Focus lost: release everything held.
    void ReleaseAll();

    void Poll(World& world, InputFrame& frame) override;

private:
    int FindTouch(int fingerId) const;
    InputFrame pending_;
    bool hasMousePosition_ = false;
};

}  // namespace engine
