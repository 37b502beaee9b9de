#pragma once
// A hidden window (SDL's offscreen driver where there is no display) with the
// renderer on its context, at the portrait size of the game's window unless
// told another: what the drawing tests draw into and read back. Destroy the renderer before the
// window (it frees GL objects).
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "render/FrameRenderer.h"
#include "window/Window.h"

inline ::testing::AssertionResult OpenRenderScreen(std::unique_ptr<engine::Window>& window,
                                                   std::unique_ptr<engine::FrameRenderer>& renderer,
                                                   int width = engine::WindowConfig{}.width,
                                                   int height = engine::WindowConfig{}.height) {
    engine::WindowConfig config;
    config.width = width;
    config.height = height;
    config.hidden = true;
    config.highDpi = false;
    config.vsync = false;
    engine::Result<std::unique_ptr<engine::Window>> opened = engine::Window::Open(config);
    if (!opened) return ::testing::AssertionFailure() << opened.Error();
    window = std::move(opened).Value();
    engine::Result<std::unique_ptr<engine::FrameRenderer>> made = engine::FrameRenderer::Create({});
    if (!made) return ::testing::AssertionFailure() << made.Error();
    renderer = std::move(made).Value();
    return ::testing::AssertionSuccess();
}
