/*
 * Gathers a frame's window events into one InputFrame. Poll drives it: window_ fills snapshot_ and
 * calls back into the private listener methods here, which forward each event to events_, and
 * events_ then writes the frame. Resize and quit take no part in that path; Poll reads them from
 * snapshot_ and passes them to Screen and the world.
 */
#include "window/WindowInputSource.h"

#include "engine/runtime/Screen.h"
#include "engine/runtime/World.h"

namespace engine {

// Poll sets the screen size only after a resize, so the starting size has to be set here.
WindowInputSource::WindowInputSource(Window& window) : window_(window) {
    Screen::SetSize(window_.DrawableWidth(), window_.DrawableHeight());
}

void WindowInputSource::Poll(World& world, InputFrame& frame) {
    // Has to come first: the listener calls happen inside it, and events_.Poll below can only
    // report what they have already queued.
    window_.Poll(snapshot_, this);
    if (snapshot_.resized) Screen::SetSize(window_.DrawableWidth(), window_.DrawableHeight());
    if (snapshot_.quit) world.Quit();
    events_.Poll(world, frame);
}

void WindowInputSource::OnMouseButton(int button, bool down, Vector2 position) {
    lastMouse_ = position;
    if (down)
        events_.MouseButtonDown(button, position);
    else
        events_.MouseButtonUp(button, position);
}

void WindowInputSource::OnMouseMove(Vector2 position, Vector2 delta) {
    // A locked cursor stays put and reports only its motion.
    if (window_.CursorLocked())
        events_.MouseMotion(delta);
    else
        events_.MouseMove(position);
    lastMouse_ = position;
}

void WindowInputSource::OnControllerStick(Vector2 stick) {
    events_.SetControllerStick(stick);
}

void WindowInputSource::OnControllerConnected(bool connected) {
    events_.SetControllerConnected(connected);
}

void WindowInputSource::OnTouch(long long fingerId, TouchEvent event, Vector2 position) {
    int id = static_cast<int>(fingerId);
    switch (event) {
        case TouchEvent::Down:
            events_.TouchDown(id, position);
            break;
        case TouchEvent::Move:
            events_.TouchMove(id, position);
            break;
        case TouchEvent::Up:
            events_.TouchUp(id, position);
            break;
    }
}

void WindowInputSource::OnKey(std::string_view name, bool down) {
    if (down)
        events_.KeyDown(name);
    else
        events_.KeyUp(name);
}

// The release of a key let go while another window has focus may never arrive, so nothing is left
// held.
void WindowInputSource::OnFocusLost() {
    events_.ReleaseAll();
}

}  // namespace engine
