#pragma once
// A hidden window on SDL's offscreen video driver with the renderer on its
// context: what every render benchmark draws into.
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "render/FrameRenderer.h"
#include "window/Window.h"

namespace bench {

struct RenderScreen {
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::FrameRenderer> renderer;

    // Opens a w x h window (pixels, no vsync) and its renderer; false with
    // the message in `error` when either cannot be made.
    bool Open(int w, int h, std::string& error) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::WindowConfig config;
        config.width = w;
        config.height = h;
        config.hidden = true;
        config.highDpi = false;
        config.vsync = false;
        engine::Result<std::unique_ptr<engine::Window>> opened = engine::Window::Open(config);
        if (!opened) {
            error = opened.Error();
            return false;
        }
        window = std::move(opened).Value();
        engine::Result<std::unique_ptr<engine::FrameRenderer>> made = engine::FrameRenderer::Create({});
        if (!made) {
            error = made.Error();
            return false;
        }
        renderer = std::move(made).Value();
        return true;
    }
    // The renderer goes first: it needs the window's context to let go of its GL objects.
    void Close() {
        renderer.reset();
        window.reset();
    }
};

}  // namespace bench
