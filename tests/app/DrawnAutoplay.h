#pragma once
// The real park played by the autoplay player with a fixed seed, at headless
// speed, with a hidden window and the renderer beside it to draw a frame of
// any moment and look at it: what shows at a screen point (a picking pass)
// and what the frame's interface drew in which order.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "app/GameSession.h"
#include "engine/runtime/World.h"
#include "render/FrameRenderer.h"
#include "render/SceneRenderer.h"
#include "support/RenderScreen.h"
#include "ui/UiManager.h"
#include "window/Window.h"

class DrawnAutoplay : public ::testing::Test {
protected:
    void SetUp() override {
        options.headless = true;
        options.memoryStore = true;
        options.autoplay = true;
        options.seed = 1;
        options.quiet = true;
        options.scene = std::string(PARK_SOURCE_DIR) + "/assets/scenes/park.json";
        // The window first: it sets the screen size the autoplay player sees.
        ASSERT_TRUE(OpenRenderScreen(window, renderer));
        session = std::make_unique<GameSession>(options);
        ASSERT_EQ(session->Setup(), 0);
        // Not one of the world's systems: it draws only when asked, so the
        // run between two looks goes at headless speed.
        scene = std::make_unique<engine::SceneRenderer>(*window, *renderer);
    }
    void TearDown() override {
        scene.reset();
        session.reset();
        renderer.reset();
        window.reset();
    }
    engine::World& GetWorld() { return session->GetWorld(); }
    double Now() { return GetWorld().GetTime().time; }
    // Plays on to `seconds` of game time (1/60 s frames).
    void RunTo(double seconds) {
        const auto frames = static_cast<int64_t>((seconds - Now()) * 60.0 + 0.5);
        if (frames > 0) {
            ASSERT_EQ(session->RunHeadless(frames), 0);
        }
    }
    void RunFrame() { ASSERT_EQ(session->RunHeadless(1), 0); }
    // A keeper-driven ride runs: the speed bar shows.
    bool RideBarShows() {
        const UiManager* ui = GetWorld().FindObjectOfType<UiManager>();
        return ui && ui->DefaultSpeedBar() != 0.0f;
    }
    int ScreenWidth() const { return window->DrawableWidth(); }
    int ScreenHeight() const { return window->DrawableHeight(); }

    CommandLine options;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::FrameRenderer> renderer;
    std::unique_ptr<GameSession> session;
    std::unique_ptr<engine::SceneRenderer> scene;
};
