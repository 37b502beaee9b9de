#pragma once
// The input source of a windowed game: each frame's input phase reads the
// window's events and hands them to the input system as one frame. Closing
// the window asks the world to quit, and the screen size follows the window.
//
//   InputSystem::Of(world).UseSource<WindowInputSource>(window);
#include "input/EventInputSource.h"
#include "window/Window.h"

namespace engine {

class WindowInputSource final : public InputSource, private WindowEventListener {
public:
    explicit WindowInputSource(Window& window);
    void Poll(World& world, InputFrame& frame) override;
    // The window's own view of the last poll (focus, resize, keys by code).
    const InputSnapshot& Snapshot() const { return snapshot_; }

private:
    void OnMouseButton(int button, bool down, Vector2 position) override;
    void OnMouseMove(Vector2 position, Vector2 delta) override;
    void OnTouch(long long fingerId, TouchEvent event, Vector2 position) override;
    void OnKey(std::string_view name, bool down) override;
    void OnFocusLost() override;
    void OnControllerStick(Vector2 stick) override;
    void OnControllerConnected(bool connected) override;

    Window& window_;
    EventInputSource events_;
    InputSnapshot snapshot_;
    Vector2 lastMouse_{-1, -1};
};

}  // namespace engine
