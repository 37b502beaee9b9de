#pragma once
// The game's window: an SDL window with an OpenGL ES 3.0 context. Works on
// an X or Wayland display and with SDL's offscreen video driver (no display
// at all), which is how tests and CI draw and take screenshots.
#include <memory>
#include <string>

#include "platform/render/InputSnapshot.h"
#include "platform/render/RenderStatus.h"

namespace engine {

struct WindowConfig {
    std::string title = "Idle Park";
    int width = 540;  // window points; portrait phone shape
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = true;  // where the driver allows it
    bool hidden = false;
};

class Window {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // A window with a current GL context, or the reason there is none.
    static std::unique_ptr<Window> Open(const WindowConfig& config, RenderStatus& status);

    // Reads every pending event into the snapshot (one-poll flags are reset first).
    void Poll(InputSnapshot& input);
    void SwapBuffers();
    // The size GL draws at, pixels (larger than the window on high-DPI screens).
    int DrawableWidth() const { return drawableWidth_; }
    int DrawableHeight() const { return drawableHeight_; }
    // Name of the SDL video driver in use ("x11", "offscreen", ...).
    const char* DriverName() const;
    bool VsyncOn() const { return vsync_; }

private:
    Window() = default;
    void RefreshSize();
    Vector2 ToPixels(float windowX, float windowY) const;
    void* window_ = nullptr;   // SDL_Window
    void* context_ = nullptr;  // SDL_GLContext
    int drawableWidth_ = 0, drawableHeight_ = 0;
    int windowWidth_ = 0, windowHeight_ = 0;
    bool vsync_ = false;
    bool mouseHeld_ = false;
    long long firstFinger_ = -1;
};

}  // namespace engine
