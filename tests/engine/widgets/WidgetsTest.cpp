#include <gtest/gtest.h>

#include "engine/graphics/Camera.h"
#include "engine/input/Joystick.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "input/EventInputSource.h"
#include "input/InputSystem.h"

using namespace engine;

namespace {
class Panel : public Behaviour {
    PARK_COMPONENT(Panel, Behaviour)
public:
    int opened = 0;
    void BtnSettings() { ++opened; }
    static void RegisterFields(TypeBuilder<Panel>& t) { PARK_METHOD(t, BtnSettings); }
};
}  // namespace

TEST(Widgets, ButtonHitTestAndNamedOperation) {
    Screen::SetSize(540, 960);
    World world;
    auto& canvasGo = world.CreateGameObject("Canvas");
    auto& canvas = canvasGo.AddComponent<Canvas>();
    canvas.referenceResolution = {1080, 1920};
    canvasGo.AddComponent<RectTransform>();
    auto& panel = canvasGo.AddComponent<Panel>();
    auto& btnGo = world.CreateGameObject("Settings", &canvasGo.GetTransform());
    auto& rt = btnGo.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {1, 1};  // top right corner
    rt.pivot = {1, 1};
    rt.sizeDelta = {200, 200};
    btnGo.GetTransform().SetLocalPosition({-20, -20, 0});
    auto& btn = btnGo.AddComponent<Button>();
    btn.onClick = {"/Canvas:Panel.BtnSettings"};

    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 0.5f);
    Rect r = rt.ScreenRect();
    EXPECT_FLOAT_EQ(r.x + r.width, 540 - 10);
    EXPECT_FLOAT_EQ(r.height, 100);
    Button* hit = HitTestButton(world, {480, 900});
    ASSERT_EQ(hit, &btn);
    hit->Click();
    EXPECT_EQ(panel.opened, 1);
    EXPECT_EQ(HitTestButton(world, {100, 100}), nullptr);

    // The pointer clicks it when pressed and released on it, even within
    // one frame; a press dragged off it clicks nothing.
    auto& pointer = InputSystem::Of(world).UseSource<EventInputSource>();
    pointer.MouseButtonDown(0, {480, 900});
    pointer.MouseButtonUp(0, {481, 899});
    world.Step();
    EXPECT_EQ(panel.opened, 2);
    pointer.MouseButtonDown(0, {480, 900});
    world.Step();
    pointer.MouseButtonUp(0, {100, 100});
    world.Step();
    pointer.MouseButtonDown(0, {100, 100});
    world.Step();
    pointer.MouseButtonUp(0, {480, 900});
    world.Step();
    EXPECT_EQ(panel.opened, 2);

    btnGo.SetActive(false);
    EXPECT_EQ(HitTestButton(world, {480, 900}), nullptr);
    EXPECT_FALSE(InvokeNamedOperation(world, "/Canvas:Panel.Missing"));

    // A kept list follows buttons made and destroyed after its first look.
    ButtonList kept;
    EXPECT_EQ(HitTestButton(world, {480, 900}, kept), nullptr);
    GameObject& copy = world.Instantiate(btnGo, &canvasGo.GetTransform());
    copy.SetActive(true);
    Button* made = HitTestButton(world, {480, 900}, kept);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(&made->GetGameObject(), &copy);
    world.Destroy(copy);
    world.Step();
    EXPECT_EQ(HitTestButton(world, {480, 900}, kept), nullptr);
}

// A parent scaled down (a notice popping in) pulls its children towards its
// pivot as well as shrinking them.
TEST(Widgets, ScaledParentMovesAndShrinksItsChildren) {
    Screen::SetSize(1080, 1920);
    World world;
    auto& canvasGo = world.CreateGameObject("Canvas");
    canvasGo.AddComponent<Canvas>().referenceResolution = {1080, 1920};
    canvasGo.AddComponent<RectTransform>();
    auto& notice = world.CreateGameObject("Notice", &canvasGo.GetTransform());
    notice.AddComponent<RectTransform>().sizeDelta = {800, 200};
    notice.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    auto& label = world.CreateGameObject("Label", &notice.GetTransform());
    auto& rt = label.AddComponent<RectTransform>();
    rt.sizeDelta = {200, 100};
    label.GetTransform().SetLocalPosition({300, 0, 0});
    Rect r = rt.ScreenRect();
    EXPECT_FLOAT_EQ(r.Center().x, 540 + 150);
    EXPECT_FLOAT_EQ(r.Center().y, 960);
    EXPECT_FLOAT_EQ(r.width, 100);
    EXPECT_FLOAT_EQ(notice.GetComponent<RectTransform>()->ScreenRect().width, 400);
}

TEST(Widgets, RichTextPlainStripsOnlyKnownTags) {
    EXPECT_EQ(RichTextPlain("1.5<size=250> K</size>"), "1.5 K");
    EXPECT_EQ(RichTextPlain("<color=#00cc00><b>hi</b></color>"), "hi");
    EXPECT_EQ(RichTextPlain("a < b"), "a < b");
}

TEST(Widgets, CameraScreenWorldRoundTrip) {
    Screen::SetSize(540, 960);
    World world;
    auto& go = world.CreateGameObject("Cam");
    go.SetTag("MainCamera");
    auto& cam = go.AddComponent<Camera>();
    go.GetTransform().SetPosition({0, 10, -10});
    go.GetTransform().SetEulerAngles({45, 0, 0});
    ASSERT_EQ(Camera::Main(), &cam);
    Vector3 w = cam.ScreenToWorldPoint({100, 700, 5});
    Vector3 s = cam.WorldToScreenPoint(w);
    EXPECT_NEAR(s.x, 100, 1e-2);
    EXPECT_NEAR(s.y, 700, 1e-2);
    EXPECT_NEAR(s.z, 5, 1e-4);
    Vector3 centre = cam.WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 270, 1e-2);
    EXPECT_NEAR(centre.y, 480, 1e-2);
}

// A press goes to the topmost widget under it that takes presses, in drawing
// order: a panel shown on top (an image that is a raycast target) takes the
// press meant for the button under it; a button on the panel, or a label on
// that button, gets it; a graphic that takes no presses lets it through.
TEST(Widgets, APanelOnTopTakesThePressesMeantForWhatLiesUnderIt) {
    Screen::SetSize(1080, 1920);
    World world;
    auto make = [&](const char* name, Transform* parent, Vector2 size, Vector2 at) -> GameObject& {
        GameObject& go = world.CreateGameObject(name, parent);
        go.AddComponent<RectTransform>().sizeDelta = size;
        go.GetTransform().SetLocalPosition({at.x, at.y, 0});
        return go;
    };
    GameObject& hud = world.CreateGameObject("Hud");
    hud.AddComponent<Canvas>().referenceResolution = {1080, 1920};
    hud.AddComponent<RectTransform>();
    GameObject& under = make("Under", &hud.GetTransform(), {200, 100}, {0, 0});
    under.AddComponent<Image>();
    Button& underButton = under.AddComponent<Button>();
    GameObject& panel = make("Panel", &hud.GetTransform(), {1080, 1920}, {0, 0});
    Image& backdrop = panel.AddComponent<Image>();
    GameObject& onPanel = make("OnPanel", &panel.GetTransform(), {200, 100}, {0, 300});
    onPanel.AddComponent<Image>();
    Button& panelButton = onPanel.AddComponent<Button>();
    make("Label", &onPanel.GetTransform(), {180, 80}, {0, 0}).AddComponent<Text>();
    const Vector2 atUnder{540, 960}, atPanelButton{540, 1260}, elsewhere{100, 100};

    EXPECT_EQ(HitTestButton(world, atUnder), nullptr);
    ButtonList kept;
    EXPECT_EQ(HitTestInterface(world, atUnder, kept).widget, &panel);
    EXPECT_EQ(HitTestButton(world, atPanelButton), &panelButton);  // through its label
    EXPECT_EQ(HitTestButton(world, elsewhere), nullptr);
    // A button on the panel that cannot be pressed takes the press all the same.
    panelButton.interactable = false;
    EXPECT_EQ(HitTestButton(world, atPanelButton), nullptr);
    // A backdrop that takes no presses, or no panel: the button under it.
    backdrop.raycastTarget = false;
    EXPECT_EQ(HitTestButton(world, atUnder), &underButton);
    backdrop.raycastTarget = true;
    panel.SetActive(false);
    EXPECT_EQ(HitTestButton(world, atUnder), &underButton);
    panel.SetActive(true);

    // A canvas of a higher sorting order lies on top whatever the scene order.
    GameObject& front = world.CreateGameObject("Front");
    front.AddComponent<Canvas>().referenceResolution = {1080, 1920};
    front.AddComponent<RectTransform>();
    GameObject& frontButtonObject = make("FrontButton", &front.GetTransform(), {200, 100}, {0, 0});
    Button& frontButton = frontButtonObject.AddComponent<Button>();
    EXPECT_EQ(HitTestButton(world, atUnder), &frontButton);
    hud.GetComponent<Canvas>()->sortingOrder = 1;
    EXPECT_EQ(HitTestButton(world, atUnder), nullptr);

    // The on-screen stick does not start under the panel.
    GameObject& stickObject = make("Stick", &front.GetTransform(), {1080, 1920}, {0, 0});
    Joystick& stick = stickObject.AddComponent<Joystick>();
    stick.joystickType = JoystickType::Floating;
    auto& pointer = InputSystem::Of(world).UseSource<EventInputSource>();
    world.Step();
    pointer.TouchDown(0, elsewhere);
    world.Step();
    pointer.TouchMove(0, elsewhere + Vector2{0, 200});
    world.Step();
    EXPECT_FLOAT_EQ(stick.Vertical(), 0.0f);
    pointer.TouchUp(0, elsewhere);
    world.Step();
    backdrop.raycastTarget = false;
    pointer.TouchDown(0, elsewhere);
    world.Step();
    pointer.TouchMove(0, elsewhere + Vector2{0, 200});
    world.Step();
    EXPECT_GT(stick.Vertical(), 0.5f);
}
