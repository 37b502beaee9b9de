// The real park's first moments drawn at a phone's size, a large phone's
// and a landscape window: the first tutorial's hint never covers the
// balance, and once it is tapped away the first ride's price shows on the
// ground, drawn over the scene. PARK_KEEP_SHOTS=DIR keeps the frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/FrameRenderer.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/window/Window.h"
#include "support/GameTestWorld.h"

using namespace engine;

namespace {

struct Size {
    int width, height;
};

class ParkScreenSizes : public GameTestWorld, public ::testing::WithParamInterface<Size> {
protected:
    void SetUp() override {
        GameTestWorld::SetUp();
        WindowConfig config;
        config.hidden = true;
        config.highDpi = false;
        config.vsync = false;
        config.width = GetParam().width;
        config.height = GetParam().height;
        Result<std::unique_ptr<Window>> opened = Window::Open(config);
        ASSERT_TRUE(opened) << opened.Error();
        window = std::move(opened).Value();
        Result<std::unique_ptr<FrameRenderer>> made = FrameRenderer::Create({});
        ASSERT_TRUE(made) << made.Error();
        renderer = std::move(made).Value();
        SceneLoadResult loaded = LoadScene(*world, std::string(PARK_SOURCE_DIR) + "/assets/scenes/park.json");
        ASSERT_TRUE(loaded.Ok()) << loaded.ProblemsText();
        ASSERT_TRUE(NavigationSystem::Of(*world).BakeScene(*world));
        input = &InputSystem::Of(*world).UseSource<ScriptedInput>();
        scene = &world->GetOrAddSystem<SceneRenderer>(*window, *renderer);
        scene->SetPresent(false);
    }
    void TearDown() override {
        GameTestWorld::TearDown();
        renderer.reset();
        window.reset();
    }
    void Keep(const char* moment) const {
        if (const char* dir = std::getenv("PARK_KEEP_SHOTS"); dir && *dir) {
            std::filesystem::create_directories(dir);
            (void)renderer->Screenshot(std::string(dir) + "/size_" + std::to_string(GetParam().width) + "x" +
                                       std::to_string(GetParam().height) + "_" + moment + ".png");
        }
    }
    Rect ScreenRectOf(const char* path) {
        return world->FindByPath(path)->GetComponent<RectTransform>()->ScreenRect();
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<FrameRenderer> renderer;
    SceneRenderer* scene = nullptr;
    ScriptedInput* input = nullptr;
};

bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

TEST_P(ParkScreenSizes, TheFirstMomentsFitTheScreen) {
    ASSERT_EQ(window->DrawableWidth(), GetParam().width);
    RunSeconds(3.5);
    ASSERT_TRUE(world->FindByPath("/Hud/Tutorial")->ActiveSelf());
    Keep("tutorial");
    const Rect balance = ScreenRectOf("/Hud/MoneyPanel");
    const Rect hint = ScreenRectOf("/Hud/Tutorial/Hint");
    EXPECT_FALSE(Overlap(balance, hint)) << "the tutorial's hint covers the balance";
    EXPECT_GE(balance.y, 0.0f);
    EXPECT_LE(balance.y + balance.height, static_cast<float>(GetParam().height) + 0.5f);

    input->At(world->GetTime().unscaledTime, ScriptedInput::Click(0.5f, 0.3f));
    RunSeconds(1.0);
    ASSERT_FALSE(world->FindByPath("/Hud/Tutorial")->ActiveSelf());
    Keep("first_price");
    int prices = 0;
    for (const SceneRenderer::LabelBox& box : scene->Labels()) {
        const std::string path = box.canvas->GetGameObject().Path();
        if (path.find("/OperationBuild") == std::string::npos || box.rect.width <= 0.0f) continue;
        if (box.rect.x + box.rect.width < 0 || box.rect.x > static_cast<float>(GetParam().width)) continue;
        EXPECT_TRUE(scene->LastFrame().panels[box.panel].overTheScene) << path;
        ++prices;
    }
    EXPECT_GT(prices, 0) << "no ride's price on screen";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ParkScreenSizes,
                         ::testing::Values(Size{540, 960}, Size{1080, 1920}, Size{960, 540}),
                         [](const ::testing::TestParamInfo<Size>& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });
