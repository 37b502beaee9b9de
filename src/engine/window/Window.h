#pragma once
// The game's window: an SDL window with an OpenGL ES 3.0 context. Works on
// an X or Wayland display and with SDL's offscreen video driver (no display
// at all), which is how tests and CI draw and take screenshots. The browser
// build gives the same class on the page's canvas (backends/web/WebWindow.cpp).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Result.h"
#include "window/InputSnapshot.h"
#include "window/PointerTracker.h"

namespace engine {

struct WindowConfig {
    std::string title = "Idle Park";
    int width = 540;  // window points; portrait phone shape
    int height = 960;
    // A shown window opens at the largest 9:16 size that fits the display's
    // usable area (the desktop less its panels and the title bar), unless
    // the size above was chosen (a remembered size: fitToDisplay false).
    bool fitToDisplay = false;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;  // where the driver allows it
    bool hidden = false;
};

// Receives the window's raw events as Poll reads them (the engine's input
// source listens here). Positions are drawable pixels, bottom-left origin.
class WindowEventListener {
public:
    virtual ~WindowEventListener() = default;
    // button: 0 left, 1 right, 2 middle.
    virtual void OnMouseButton(int /*button*/, bool /*down*/, Vector2 /*position*/) {}
    virtual void OnMouseMove(Vector2 /*position*/, Vector2 /*delta*/) {}
    using TouchEvent = PointerTracker::Phase;  // Down, Move, Up
    virtual void OnTouch(long long /*fingerId*/, TouchEvent, Vector2 /*position*/) {}
    // The key's name as the keyboard layer gives it ("W", "Left Alt", "Escape").
    virtual void OnKey(std::string_view /*name*/, bool /*down*/) {}
    virtual void OnFocusLost() {}
    // The first game controller's left stick, −1…1 with up positive, when it
    // moves; connected is false once the last controller is gone.
    virtual void OnControllerStick(Vector2 /*stick*/) {}
    virtual void OnControllerConnected(bool /*connected*/) {}
};

class Window {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A window with a current GL context, or the reason there is none.
    static Result<std::unique_ptr<Window>> Open(const WindowConfig& config);

    // Reads every pending event into the snapshot (one-poll flags are reset
    // first), telling the listener about each as well.
    void Poll(InputSnapshot& input, WindowEventListener* listener = nullptr);
    void SwapBuffers();
    // Closes the window through the same path as its close button: the next
    // poll reports quit.
    void RequestClose();
    // The size GL draws at, pixels (larger than the window on high-DPI screens).
    int DrawableWidth() const { return drawableWidth_; }
    int DrawableHeight() const { return drawableHeight_; }
    // The window's own size, points (what to remember of a size the player chose).
    int WindowWidth() const { return windowWidth_; }
    int WindowHeight() const { return windowHeight_; }
    // The largest 9:16 window (points) inside a usable area of the given
    // size, less `titleBar` points of height for the window's frame.
    static void FitPortrait(int usableWidth, int usableHeight, int titleBar, int& width, int& height);
    // Name of the SDL video driver in use ("x11", "offscreen", ...).
    const char* DriverName() const;

    // A locked cursor is hidden and held in the window; the mouse then
    // reports only its movement (free-look cameras).
    void SetCursorLocked(bool locked);
    bool CursorLocked() const { return cursorLocked_; }

    // Game controllers are opened as they are plugged in (read at Poll).
    int ControllerCount() const;
    // Rumbles controller `controllerId` (its instance id; -1: every one)
    // with motor strengths in [0, 1] for `seconds`. False when no
    // controller took it.
    bool Rumble(float lowFrequency, float highFrequency, float seconds, int controllerId = -1);

private:
    Window();
    void RefreshSize();
    Vector2 ToPixels(float windowX, float windowY) const;
    // What the platform holds for the window: an SDL window, its GL context
    // and the open game controllers on the desktop, the page's WebGL
    // context in a browser. Each backend's Window.cpp defines it.
    struct Native;
    std::unique_ptr<Native> native_;
    bool cursorLocked_ = false;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    bool vsync_ = false;
    PointerTracker pointer_;
};

}  // namespace engine
