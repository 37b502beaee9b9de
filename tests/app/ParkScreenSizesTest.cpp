// The real park's first minutes drawn at a phone's size, a large phone's
// and a landscape window, at the moments a newcomer meets: the tutorial,
// whose hint never covers the balance; the first goal, its line under the
// balance and an arrow at the screen's edge towards the first ride; the
// ring lighting up under the keeper; the chest goal's arrow over its zone;
// a refused stop, whose price flashes red; the first ride's speed bar with
// its hint. Everything the screen shows stays inside it and clear of the
// balance. PARK_KEEP_SHOTS=DIR keeps the frames (size_WxH_N_moment.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/graphics/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "render/FrameRenderer.h"
#include "render/SceneRenderer.h"
#include "support/RealParkWorld.h"
#include "ui/NextGoal.h"
#include "ui/ZoneLook.h"
#include "window/Window.h"

using namespace engine;

namespace {

struct Size {
    int width, height;
};

class ParkScreenSizes : public RealParkWorld, public ::testing::WithParamInterface<Size> {
protected:
    void SetUp() override {
        RealParkWorld::SetUp();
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
        // Drawn only at the moments looked at, so the minutes between run at
        // headless speed.
        scene = std::make_unique<SceneRenderer>(*window, *renderer);
        LoadPark();
    }
    void TearDown() override {
        scene.reset();
        RealParkWorld::TearDown();
        renderer.reset();
        window.reset();
    }
    // Draws the frame of now and keeps it as a numbered moment.
    void Draw(const char* moment) {
        scene->DrawFrame(*world);
        ++moments;
        if (const char* dir = std::getenv("PARK_KEEP_SHOTS"); dir && *dir) {
            std::filesystem::create_directories(dir);
            (void)renderer->Screenshot(std::string(dir) + "/size_" + std::to_string(GetParam().width) + "x" +
                                       std::to_string(GetParam().height) + "_" + std::to_string(moments) +
                                       "_" + moment + ".png");
        }
    }
    Rect ScreenRectOf(const std::string& path) {
        return Object(path).GetComponent<RectTransform>()->ScreenRect();
    }
    bool Inside(const Rect& r) const {
        return r.x >= -0.5f && r.y >= -0.5f && r.x + r.width <= static_cast<float>(GetParam().width) + 0.5f &&
               r.y + r.height <= static_cast<float>(GetParam().height) + 0.5f;
    }
    // A shown widget: wholly on the screen and clear of the balance.
    void ExpectShownClear(const std::string& path) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(Object(path).ActiveInHierarchy());
        const Rect r = ScreenRectOf(path);
        EXPECT_TRUE(Inside(r)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
        EXPECT_FALSE(Overlap(r, ScreenRectOf("/Hud/MoneyPanel"))) << "over the balance";
    }
    // Every label of the last frame that shows at all shows whole.
    void ExpectLabelsInside() {
        const Rect screen{0, 0, static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)};
        for (const SceneRenderer::LabelBox& box : scene->Labels()) {
            if (box.rect.width <= 0.0f || box.opacity <= 0.0f || !Overlap(box.rect, screen)) continue;
            EXPECT_TRUE(Inside(box.rect)) << box.canvas->GetGameObject().Path();
        }
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<FrameRenderer> renderer;
    std::unique_ptr<SceneRenderer> scene;
    int moments = 0;
};

constexpr const char* kFerrisZone = "/Park/Area1/Rides/FerrisWheel/OperationBuild";

}  // namespace

TEST_P(ParkScreenSizes, TheFirstMinutesFitTheScreen) {
    ASSERT_EQ(window->DrawableWidth(), GetParam().width);
    NextGoal& goal = *world->FindObjectOfType<NextGoal>();
    RunSeconds(3.5);
    ASSERT_TRUE(Object("/Hud/Tutorial").ActiveSelf());
    Draw("tutorial");
    for (const char* part :
         {"/Hud/Tutorial/Hint", "/Hud/Tutorial/Arrow", "/Hud/Tutorial/Hand", "/Hud/Tutorial/Tap"})
        ExpectShownClear(part);
    EXPECT_FALSE(Overlap(ScreenRectOf("/Hud/Tutorial/Hint"), ScreenRectOf("/Hud/Tutorial/Arrow")));
    EXPECT_TRUE(Inside(ScreenRectOf("/Hud/MoneyPanel")));

    // Tapped away: the first goal, and an arrow at the edge towards its zone.
    input->At(Now(), ScriptedInput::Click(0.5f, 0.3f));
    RunSeconds(1.0);
    ASSERT_FALSE(Object("/Hud/Tutorial").ActiveSelf());
    Draw("first_goal");
    EXPECT_EQ(goal.Line(), "Build a ride: $9K");
    ExpectShownClear("/Hud/Goal/Line");
    if (goal.EdgeArrowShown()) {
        ExpectShownClear("/Hud/Goal/Edge");
        ExpectShownClear("/Hud/Goal/EdgeLabel");
    } else {  // a wide screen shows the tent: the arrow over its zone
        EXPECT_TRUE(goal.MarkerShown());
    }
    ExpectLabelsInside();
    for (const SceneRenderer::LabelBox& box : scene->Labels()) {
        if (box.canvas->GetGameObject().Path().find("/OperationBuild") == std::string::npos) continue;
        EXPECT_TRUE(scene->LastFrame().panels[box.panel].overTheScene) << box.canvas->GetGameObject().Path();
    }

    // On the first ride's zone: its ring lights up as the circle fills.
    input->At(Now(), ScriptedInput::WalkTo(kFerrisZone));
    ASSERT_TRUE(RunUntil(
        [&] { return Object(std::string(kFerrisZone) + "/Ring").GetTransform().LocalScale().x > 1.06f; },
        30));
    Draw("ring_lights");
    ASSERT_TRUE(RunUntil([&] { return Prefs::GetInt("BuiltFerrisWheel", 0) == 1; }, 5));

    // Bought: the chest it brought is the goal, the arrow over it.
    ASSERT_TRUE(RunUntil([&] { return goal.CurrentKind() == NextGoal::Kind::Chest; }, 5));
    RunSeconds(0.5);
    Draw("chest_goal");
    EXPECT_TRUE(goal.MarkerShown());
    EXPECT_FALSE(goal.EdgeArrowShown());
    ExpectLabelsInside();

    // A stop on a zone the balance cannot pay: its price flashes red.
    const std::string dear = "/Park/Area1/Rides/SwingBoat/OperationBuild";
    ASSERT_TRUE(WalkTo(dear));
    ZoneLook& look = *Object(dear).GetComponent<ZoneLook>();
    ASSERT_TRUE(RunUntil([&] { return look.Flashing(); }, 2));
    // At a red pulse's peak (three in 0.6 s).
    for (int f = 0; f < 15 && look.cost->color.r - look.cost->color.g < 0.7f; ++f) world->Step();
    Draw("refused");
    EXPECT_GT(look.cost->color.r - look.cost->color.g, 0.7f) << "no red at the flash";
    ExpectLabelsInside();

    // The first full ride, run by the keeper: the speed bar explains itself.
    const std::string start = "/Park/Area1/Rides/Carousel/OperationStart";
    ASSERT_TRUE(RunUntil([&] { return Object(start).ActiveSelf(); }, 180));
    ASSERT_TRUE(WalkTo(start));
    ASSERT_TRUE(RunUntil([&] { return Object("/Hud/RideBar").ActiveInHierarchy(); }, 5));
    RunSeconds(1.0);
    Draw("first_ride_hint");
    ExpectShownClear("/Hud/RideBar");
    ExpectShownClear("/Hud/RideBar/Hint");
    EXPECT_FALSE(Overlap(ScreenRectOf("/Hud/RideBar"), ScreenRectOf("/Hud/RideBar/Hint")));
    EXPECT_EQ(goal.CurrentKind(), NextGoal::Kind::None) << "the goal over the ride";
    ExpectLabelsInside();
}

INSTANTIATE_TEST_SUITE_P(Sizes, ParkScreenSizes,
                         ::testing::Values(Size{540, 960}, Size{1080, 1920}, Size{960, 540}),
                         [](const ::testing::TestParamInfo<Size>& p) {
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });
