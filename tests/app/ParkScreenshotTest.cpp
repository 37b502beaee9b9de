// What a player sees of the real park, drawn with the offscreen video
// driver and read back from the frame: regions and colours, never exact
// bytes, so changes of shading or font do not break them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/Camera.h"
#include "engine/input/Joystick.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Screen.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "input/EventInputSource.h"
#include "input/InputSystem.h"
#include "nav/NavigationSystem.h"
#include "player/PlayerMovements.h"
#include "render/FrameRenderer.h"
#include "render/SceneRenderer.h"
#include "rides/RideManager.h"
#include "scenefile/SceneLoader.h"
#include "support/GameTestWorld.h"
#include "support/RenderScreen.h"
#include "ui/TutorialManager.h"
#include "ui/UiManager.h"
#include "window/Window.h"

using namespace engine;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    int Difference(const Rgb& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
    int Brightness() const { return r + g + b; }
};

// One drawn frame; points count in pixels from the bottom left, as the
// engine's screen maths does.
struct Shot {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb At(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(y, 0, height - 1);
        const uint8_t* p = &rgba[(static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + x) * 4];
        return {p[0], p[1], p[2]};
    }
    // Share of the pixels in the rectangle that pass `test`.
    template <class F>
    float Share(Rect r, F test) const {
        int hits = 0, all = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                if (!Inside(x, y)) continue;
                ++all;
                if (test(At(x, y), x, y)) ++hits;
            }
        return all ? static_cast<float>(hits) / static_cast<float>(all) : 0.0f;
    }
    // Share of the rectangle's pixels that differ clearly from `other`.
    float Changed(const Shot& other, Rect r, int by = 60) const {
        return Share(r, [&](Rgb c, int x, int y) { return c.Difference(other.At(x, y)) > by; });
    }
};

// A scene reference of a component as the scene file set it (the
// display's references are its own, read here through its registered fields).
template <class T>
T* SceneRef(const Component& c, const char* field) {
    const FieldInfo* f = c.Type().FindField(field);
    if (!f || !f->ops->getRef) return nullptr;
    return dynamic_cast<T*>(f->ops->getRef(f->Address(&c)));
}

Rect Around(Vector2 centre, float halfWidth, float halfHeight) {
    return {centre.x - halfWidth, centre.y - halfHeight, halfWidth * 2, halfHeight * 2};
}

class ParkScreen : public GameTestWorld {
protected:
    void SetUp() override {
        GameTestWorld::SetUp();
        ASSERT_TRUE(OpenRenderScreen(window, renderer, screenWidth, screenHeight));
        SceneLoadResult loaded = LoadScene(*world, std::string(PARK_SOURCE_DIR) + "/assets/scenes/park.json");
        ASSERT_TRUE(loaded.Ok()) << loaded.ProblemsText();
        ASSERT_TRUE(NavigationSystem::Of(*world).BakeScene(*world));
        pointer = &InputSystem::Of(*world).UseSource<EventInputSource>();
        scene = &world->GetOrAddSystem<SceneRenderer>(*window, *renderer);
        scene->SetPresent(false);  // the back buffer keeps the frame for reading
    }
    void TearDown() override {
        GameTestWorld::TearDown();  // the world's scene renderer goes first
        renderer.reset();
        window.reset();
    }
    Shot Take(const char* name) const {
        Shot s;
        renderer->ReadPixels(s.rgba, s.width, s.height);
        // PARK_KEEP_SHOTS=DIR keeps the frames for a person to look at.
        if (const char* dir = std::getenv("PARK_KEEP_SHOTS"); dir && *dir) {
            std::filesystem::create_directories(dir);
            (void)renderer->Screenshot(std::string(dir) + "/" + name + ".png");
        }
        return s;
    }
    Vector2 ToScreen(Vector3 world) const {
        Vector3 p = Camera::Main()->WorldToScreenPoint(world);
        return {p.x, p.y};
    }
    // The fill circle of the first build zone on show, in scene order.
    Image* FirstBuildFill() const {
        for (RideManager* station : world->FindObjectsOfType<RideManager>())
            if (Image* fill = SceneRef<Image>(*station, "imgFillBuild");
                fill && fill->GetGameObject().ActiveInHierarchy())
                return fill;
        return nullptr;
    }

    int screenWidth = 540, screenHeight = 960;  // drawable pixels, set before SetUp
    std::unique_ptr<Window> window;
    std::unique_ptr<FrameRenderer> renderer;
    SceneRenderer* scene = nullptr;
    EventInputSource* pointer = nullptr;
};

// At start, once the intro camera has handed over, the keeper stands in the
// middle of the screen in its blue.
TEST_F(ParkScreen, AtStartTheKeeperStandsInTheMiddle) {
    RunSeconds(3);
    Shot shot = Take("start");
    ASSERT_EQ(shot.width, 540);
    PlayerMovements* keeper = world->FindObjectOfType<PlayerMovements>();
    ASSERT_NE(keeper, nullptr);
    Vector2 chest = ToScreen(keeper->GetTransform().Position());  // the middle of its body
    EXPECT_NEAR(chest.x, shot.width * 0.5f, shot.width * 0.15f);
    EXPECT_NEAR(chest.y, shot.height * 0.5f, shot.height * 0.2f);
    auto blue = [](Rgb c, int, int) { return c.b > c.r + 60 && c.b > c.g + 25; };
    EXPECT_GT(shot.Share(Around(chest, 10, 10), blue), 0.3f);
    // Blue only where the keeper stands: the ground around it is not.
    EXPECT_LT(shot.Share(Around(chest + Vector2(120, 0), 10, 10), blue), 0.05f);
}

// The money display shows the balance at the top in readable glyphs.
TEST_F(ParkScreen, AtStartTheBalanceShows) {
    RunSeconds(3);
    Shot shot = Take("balance");
    UiManager* ui = world->FindObjectOfType<UiManager>();
    TextGraphic* money = ui ? SceneRef<TextGraphic>(*ui, "txtTotMoney") : nullptr;
    if (!money) GTEST_SKIP() << "the park has no money display yet";
    TextGraphic& balance = *money;
    ASSERT_FALSE(balance.text.empty());
    Rect r = balance.GetComponent<RectTransform>()->ScreenRect();
    // Glyphs in the text's colour, with enough of them to be read.
    Rgb ink{static_cast<int>(balance.color.r * 255), static_cast<int>(balance.color.g * 255),
            static_cast<int>(balance.color.b * 255)};
    float inked = shot.Share(r, [&](Rgb c, int, int) { return c.Difference(ink) < 90; });
    EXPECT_GT(inked, 0.04f);
    EXPECT_LT(inked, 0.9f);
}

// The first build zone on show: walking up to it shows its circle on the
// ground; standing in it fills the circle over a second.
TEST_F(ParkScreen, TheFirstBuildZoneShowsItsCircleWhichFillsWhileTheKeeperStandsInIt) {
    RunSeconds(3);
    Image* fill = FirstBuildFill();
    if (!fill) GTEST_SKIP() << "the park has no build zone yet";
    // The zone is the fill's parent: it lies on the ground, the fill in its middle.
    Transform* zone = fill->GetTransform().Parent();
    ASSERT_NE(zone, nullptr);
    PlayerMovements* keeper = world->FindObjectOfType<PlayerMovements>();
    ASSERT_NE(keeper, nullptr);
    const Vector3 at = zone->Position();
    const float keeperY = keeper->GetTransform().Position().y;
    keeper->GetTransform().SetPosition({at.x, keeperY, at.z - 3.5f});  // just in front of it
    RunSeconds(1.5);                                                   // the camera catches up
    Shot before = Take("zone_before");
    Vector2 centre = ToScreen(at);
    ASSERT_TRUE(before.Inside(static_cast<int>(centre.x), static_cast<int>(centre.y)));
    // The circle stands out of the ground around it.
    Rgb ground = before.At(static_cast<int>(centre.x) + 120, static_cast<int>(centre.y));
    float marked =
        before.Share(Around(centre, 40, 25), [&](Rgb c, int, int) { return c.Difference(ground) > 60; });
    EXPECT_GT(marked, 0.05f);

    keeper->GetTransform().SetPosition({at.x, keeperY, at.z});
    RunSeconds(0.4);
    Shot early = Take("zone_filling");
    float earlyAmount = fill->fillAmount;
    RunSeconds(0.4);
    Shot later = Take("zone_filled");
    EXPECT_GT(fill->fillAmount, earlyAmount + 0.2f);
    Rect area = Around(ToScreen(at), 60, 40);
    EXPECT_GT(later.Changed(before, area), early.Changed(before, area) + 0.03f);
}

// A touch on the lower screen shows the joystick where it began, and the
// handle follows the finger to the rim; lifting the finger hides it.
TEST_F(ParkScreen, TheJoystickShowsWhereTheTouchBeganWithItsHandle) {
    RunSeconds(1);
    Shot before = Take("joystick_before");
    Joystick* stick = world->FindObjectOfType<Joystick>();
    ASSERT_NE(stick, nullptr);
    ASSERT_TRUE(stick->background);
    // On the grass right of the path, dragged up.
    const Vector2 start{420, 300};
    pointer->MouseButtonDown(0, start);
    world->Step();
    pointer->MouseMove(start + Vector2(0, 200));
    RunSeconds(0.1);
    Shot held = Take("joystick_held");
    Rect bg = stick->background->ScreenRect();
    EXPECT_NEAR(bg.Center().x, start.x, 1.0f);
    EXPECT_NEAR(bg.Center().y, start.y, 1.0f);
    const float radius = bg.width * 0.5f;
    ASSERT_GT(radius, 20.0f);
    auto whitish = [](Rgb c, int, int) { return c.r > 175 && c.g > 175 && c.b > 175; };
    // The handle sits at the rim towards the finger, white; the ring shows
    // on the far side, lighter than the ground it lies on.
    const Vector2 handle = start + Vector2(0, radius);
    const Vector2 farSide = start - Vector2(0, radius * 0.85f);
    EXPECT_GT(held.Share(Around(handle, 8, 8), whitish), 0.9f);
    EXPECT_LT(before.Share(Around(handle, 8, 8), whitish), 0.1f);
    float ringShare = held.Share(Around(farSide, 10, 10), [&](Rgb c, int x, int y) {
        return c.Brightness() > before.At(x, y).Brightness() + 90;
    });
    EXPECT_GT(ringShare, 0.1f);

    pointer->MouseButtonUp(0, start + Vector2(0, 200));
    RunSeconds(0.1);
    Shot released = Take("joystick_released");
    EXPECT_LT(released.Share(Around(handle, 8, 8), whitish), 0.1f);
}

// A click on the settings button opens the settings panel over the park.
TEST_F(ParkScreen, ClickingTheSettingsButtonOpensThePanel) {
    RunSeconds(3);
    Button* settings = nullptr;
    for (Button* b : world->FindObjectsOfType<Button>())
        for (const std::string& call : b->onClick)
            if (call.find("BtnSettings") != std::string::npos) settings = b;
    UiManager* ui = world->FindObjectOfType<UiManager>();
    GameObject* panelObj = ui ? SceneRef<GameObject>(*ui, "settingsMainObj") : nullptr;
    if (!settings || !panelObj) GTEST_SKIP() << "the park has no settings button yet";
    EXPECT_FALSE(panelObj->ActiveInHierarchy());
    Shot closed = Take("settings_closed");
    Vector2 at = settings->GetComponent<RectTransform>()->ScreenRect().Center();
    pointer->MouseButtonDown(0, at);
    pointer->MouseButtonUp(0, at);
    RunSeconds(1);
    Shot open = Take("settings_open");
    ASSERT_TRUE(panelObj->ActiveInHierarchy());
    // The panel covers a good part of the screen where it stands.
    Rect panel{0, 0, static_cast<float>(open.width), static_cast<float>(open.height)};
    if (auto* rt = panelObj->GetComponent<RectTransform>()) panel = rt->ScreenRect();
    EXPECT_GT(open.Changed(closed, panel, 40), 0.2f);
}

// Every particle of the scene's effects, counted over the systems.
int ParticlesAlive(World& world) {
    int n = 0;
    for (ParticleSystem* s : world.FindObjectsOfType<ParticleSystem>()) n += s->ParticleCount();
    return n;
}

// What the particles add to a frame: the frame as drawn, against the same
// frame drawn again without them.
struct Celebrated {
    Shot with, without;
    int drawCallsWith = 0, drawCallsWithout = 0;
    // Share of the rectangle the particles cover, and how many of six hues
    // (red, yellow, green, cyan, blue, magenta) they show there.
    float Covered(Rect r) const { return with.Changed(without, r, 50); }
    int Hues(Rect r) const {
        bool seen[6] = {};
        with.Share(r, [&](Rgb c, int x, int y) {
            if (c.Difference(without.At(x, y)) <= 50) return false;
            const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
            if (hi - lo < 70) return false;  // white and grey sparkles
            float h = c.r == hi   ? static_cast<float>(c.g - c.b) / static_cast<float>(hi - lo)
                      : c.g == hi ? 2.0f + static_cast<float>(c.b - c.r) / static_cast<float>(hi - lo)
                                  : 4.0f + static_cast<float>(c.r - c.g) / static_cast<float>(hi - lo);
            seen[static_cast<int>(std::floor(h + 6.5f)) % 6] = true;
            return true;
        });
        return static_cast<int>(std::count(std::begin(seen), std::end(seen), true));
    }
};

struct ScreenSize {
    int width, height;
};

class CelebrationScreen : public ParkScreen, public ::testing::WithParamInterface<ScreenSize> {
protected:
    void SetUp() override {
        screenWidth = GetParam().width;
        screenHeight = GetParam().height;
        ParkScreen::SetUp();
        ASSERT_EQ(Screen::Width(), screenWidth);
        RunSeconds(3.5);  // the tutorial shows at 3 s: a tap puts it away
        if (auto* tutorial = world->FindObjectOfType<TutorialManager>()) tutorial->Tutorial_1_Off();
        keeper = world->FindObjectOfType<PlayerMovements>();
        ASSERT_NE(keeper, nullptr);
    }
    // The keeper put down in a zone, as a player walking there.
    void StandIn(const Transform& zone) {
        const Vector3 at = zone.Position();
        keeper->GetTransform().SetPosition({at.x, keeper->GetTransform().Position().y, at.z});
    }
    Celebrated Take(const std::string& kind) {
        const std::string name =
            "celebration_" + kind + "_" + std::to_string(screenWidth) + "x" + std::to_string(screenHeight);
        Celebrated c;
        c.with = ParkScreen::Take(name.c_str());
        c.drawCallsWith = scene->Stats().drawCalls;
        for (ParticleSystem* s : world->FindObjectsOfType<ParticleSystem>()) s->Clear();
        scene->DrawFrame(*world);
        c.without = ParkScreen::Take((name + "_without").c_str());
        c.drawCallsWithout = scene->Stats().drawCalls;
        return c;
    }
    PlayerMovements* keeper = nullptr;
};

// The moment a new player waits for: standing in the first ride's zone
// until it is bought, the ride goes up in a burst of many-coloured confetti
// over it, drawn in the draws the park makes anyway.
TEST_P(CelebrationScreen, ABoughtRideGoesUpInConfetti) {
    Image* fill = FirstBuildFill();
    ASSERT_NE(fill, nullptr);
    StandIn(*fill->GetTransform().Parent());
    RunSeconds(0.9);
    EXPECT_EQ(ParticlesAlive(*world), 0);
    RunSeconds(0.8);  // bought at 1 s; the confetti is up
    EXPECT_GT(ParticlesAlive(*world), 150);
    const Celebrated shot = Take("ride_bought");
    const Rect above{0, static_cast<float>(shot.with.height) * 0.45f, static_cast<float>(shot.with.width),
                     static_cast<float>(shot.with.height) * 0.45f};
    EXPECT_GT(shot.Covered(above), 0.02f);
    EXPECT_GE(shot.Hues(above), 5);
    EXPECT_EQ(shot.drawCallsWith, shot.drawCallsWithout);
    EXPECT_LE(shot.drawCallsWith, 30);
}

// The second area opens with a celebration along the wall as it goes.
TEST_P(CelebrationScreen, TheSecondAreaOpensWithACelebrationAlongTheWall) {
    Prefs::SetFloat("CurrentMoney", 100000.0f);
    GameObject* unlock = world->FindByPath("/Park/Gate2/OperationUnlock");
    ASSERT_NE(unlock, nullptr);
    StandIn(unlock->GetTransform());
    RunSeconds(1.9);  // opened at 1 s
    EXPECT_FALSE(world->FindByPath("/Park/Gate2/Wall")->ActiveSelf());
    EXPECT_GT(ParticlesAlive(*world), 300);
    const Celebrated shot = Take("area_unlocked");
    const Rect screen{0, 0, static_cast<float>(shot.with.width), static_cast<float>(shot.with.height)};
    EXPECT_GT(shot.Covered(screen), 0.012f);
    EXPECT_GE(shot.Hues(screen), 5);
    EXPECT_EQ(shot.drawCallsWith, shot.drawCallsWithout);
    EXPECT_LE(shot.drawCallsWith, 30);
}

// The phone's portrait at its two densities, and a window turned sideways.
INSTANTIATE_TEST_SUITE_P(Screens, CelebrationScreen,
                         ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920},
                                           ScreenSize{960, 540}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
