#include "render/SceneRenderer.h"
#include "support/RenderScreen.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "animation/AnimatorController.h"
#include "camera/KeepInView.h"
#include "engine/animation/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Renderer.h"
#include "engine/input/Input.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Gui.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Screen.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "input/InputSystem.h"
#include "window/WindowInputSource.h"

namespace engine {
namespace {

class Overlay : public Behaviour {
    PARK_COMPONENT(Overlay, Behaviour)

public:
    void OnGUI() override {
        GuiStyle style;
        style.fontSize = 19;
        Gui::Label({0, 0, 540, 19}, "16.7 ms (60 fps)", style);
    }
};

// Sets its body's velocity every fixed step, as the keeper's movement does.
class Walker : public Behaviour {
    PARK_COMPONENT(Walker, Behaviour)

public:
    void FixedUpdate() override { GetComponent<Rigidbody>()->SetVelocity({3, 0, 0}); }
};

class SceneRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenRenderScreen(window, renderer));
        scene = &world.GetOrAddSystem<SceneRenderer>(*window, *renderer);

        auto& cam = world.CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        camera = &cam.AddComponent<Camera>();
        cam.GetTransform().SetPosition({0, 0, -5});
        auto& sun = world.CreateGameObject("Sun");
        sun.AddComponent<Light>();
        sun.GetTransform().SetEulerAngles({50, 30, 0});

        box = &world.CreateGameObject("Box");
        auto& mr = box->AddComponent<MeshRenderer>();
        mr.mesh = std::make_shared<Mesh>();
        red = std::make_shared<Material>();
        red->color = {0.9f, 0.15f, 0.1f, 1};
        red->unlit = 1;
        mr.sharedMaterial = red;

        auto& canvasGo = world.CreateGameObject("Canvas");
        auto& canvas = canvasGo.AddComponent<Canvas>();
        canvas.referenceResolution = {1080, 1920};
        canvasGo.AddComponent<RectTransform>();
        auto& fillGo = world.CreateGameObject("Fill", &canvasGo.GetTransform());
        auto& rt = fillGo.AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.pivot = {0, 0};
        rt.sizeDelta = {200, 200};
        fillGo.GetTransform().SetLocalPosition({40, 40, 0});
        fill = &fillGo.AddComponent<Image>();
        fill->sprite = "circle";
        fill->type = ImageType::Filled;
        fill->fillAmount = 0.5f;
        fill->color = {0.2f, 0.8f, 0.3f, 1};
        auto& labelGo = world.CreateGameObject("Money", &canvasGo.GetTransform());
        auto& lrt = labelGo.AddComponent<RectTransform>();
        lrt.anchorMin = lrt.anchorMax = {0.5f, 1};
        lrt.pivot = {0.5f, 1};
        lrt.sizeDelta = {600, 120};
        label = &labelGo.AddComponent<Text>();
        label->text = "<b>15.0K</b>";
        label->fontSize = 80;
        world.CreateGameObject("Overlay").AddComponent<Overlay>();
    }

    World world;
    std::unique_ptr<Window> window;
    std::unique_ptr<FrameRenderer> renderer;
    SceneRenderer* scene = nullptr;
    Camera* camera = nullptr;
    GameObject* box = nullptr;
    std::shared_ptr<Material> red;
    Image* fill = nullptr;
    Text* label = nullptr;
};

TEST_F(SceneRendererTest, FrameHoldsWhatTheSceneShows) {
    world.Step();
    const DrawList& f = scene->LastFrame();
    ASSERT_EQ(f.items.size(), 1u);
    EXPECT_EQ(f.items[0].color, red->color);
    EXPECT_EQ(f.camera.position, Vector3(0, 0, -5));
    EXPECT_FLOAT_EQ(f.camera.fieldOfView, camera->fieldOfView);
    // Canvas at half scale: the 200-unit image is 100 pixels, 20 from the corner.
    ASSERT_EQ(f.ui.size(), 3u);
    const UiItem& q = f.ui[0];
    EXPECT_EQ(q.kind, UiKind::Quad);
    EXPECT_FLOAT_EQ(q.x, 20);
    EXPECT_FLOAT_EQ(q.width, 100);
    EXPECT_EQ(q.fill, QuadFill::Radial360);
    EXPECT_FLOAT_EQ(q.fillAmount, 0.5f);
    EXPECT_EQ(q.sprite, renderer->Sprite("circle"));
    const UiItem& t = f.ui[1];
    EXPECT_EQ(f.TextOf(t.textOffset, t.textLength), "<b>15.0K</b>");
    EXPECT_FLOAT_EQ(t.fontSize, 40);
    EXPECT_FLOAT_EQ(t.y + t.height, 960);
    // The overlay label, with its top-left rectangle turned to the bottom-left convention.
    EXPECT_EQ(f.TextOf(f.ui[2].textOffset, f.ui[2].textLength), "16.7 ms (60 fps)");
    EXPECT_FLOAT_EQ(f.ui[2].y, 960 - 19);

    box->GetComponent<MeshRenderer>()->SetEnabled(false);
    label->GetGameObject().SetActive(false);
    world.Step();
    EXPECT_TRUE(scene->LastFrame().items.empty());
    EXPECT_EQ(scene->LastFrame().ui.size(), 2u);
}

TEST_F(SceneRendererTest, DrawsTheSceneAndSavesTheScreenshotAtTheAskedTime) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / ("park_scene_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "at.png").string();
    scene->RequestScreenshot(path, 0.1);
    world.RunFrames(3);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(scene->ScreenshotPending());
    world.RunFrames(4);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(scene->ScreenshotsTaken(), 1);
    EXPECT_TRUE(scene->LastScreenshot().Ok());
    EXPECT_EQ(renderer->Stats().visibleItems, 1);
    // The box, its blob shadow, then the interface: the radial fill, then
    // the texts (one draw per run of one kind of quad).
    EXPECT_EQ(renderer->Stats().drawCalls, 4);

    std::vector<uint8_t> px;
    int w = 0, h = 0;
    renderer->ReadPixels(px, w, h);
    auto at = [&](int x, int y) { return &px[(static_cast<size_t>(h - 1 - y) * w + x) * 4]; };
    const uint8_t* centre = at(w / 2, h / 2);
    EXPECT_NEAR(centre[0], 230, 6);
    EXPECT_NEAR(centre[1], 38, 6);
    // Half a radial fill from the top, clockwise: the right half of the circle
    // is green, the left half shows the sky-blue background.
    EXPECT_LT(at(95, 70)[2], 110);
    EXPECT_GT(at(45, 70)[2], 200);
    if (!std::getenv("PARK_KEEP_SHOTS")) fs::remove_all(dir);
}

TEST_F(SceneRendererTest, WorldCanvasIsAPanelAtItsObject) {
    auto& zone = world.CreateGameObject("Zone");
    auto& canvas = zone.AddComponent<Canvas>();
    canvas.renderMode = CanvasRenderMode::WorldSpace;
    canvas.worldScale = 0.01f;
    auto& rt = zone.AddComponent<RectTransform>();
    rt.sizeDelta = {200, 200};
    zone.GetTransform().SetPosition({1, 0.05f, 2});
    zone.GetTransform().SetEulerAngles({90, 0, 0});  // lying on the ground
    auto& circleGo = world.CreateGameObject("Circle", &zone.GetTransform());
    auto& crt = circleGo.AddComponent<RectTransform>();
    crt.anchorMin = {0, 0};
    crt.anchorMax = {1, 1};
    crt.sizeDelta = {0, 0};
    circleGo.AddComponent<Image>().sprite = "ring";
    world.Step();
    const DrawList& f = scene->LastFrame();
    ASSERT_EQ(f.panels.size(), 1u);
    ASSERT_EQ(f.panels[0].itemCount, 1u);
    const UiItem& ring = f.panelItems[f.panels[0].firstItem];
    EXPECT_FLOAT_EQ(ring.x, -100);
    EXPECT_FLOAT_EQ(ring.width, 200);
    const float* m = f.panels[0].matrix;
    EXPECT_NEAR(m[12], 1, 1e-5f);
    EXPECT_NEAR(m[14], 2, 1e-5f);
    // Panel y runs along world z once the canvas lies flat, at 0.01 world units per unit.
    EXPECT_NEAR(m[6], 0.01f, 1e-6f);
}

TEST_F(SceneRendererTest, FiguresStandStillUntilTheirAnimatorWalks) {
    box->SetActive(false);
    auto& visitor = world.CreateGameObject("Visitor");
    auto& anim = visitor.AddComponent<Animator>();
    anim.parameters = {"IsStart:bool", "Speed:float=1"};
    auto& figure = visitor.AddComponent<SkinnedMeshRenderer>();
    figure.height = 2.0f;
    visitor.GetTransform().SetPosition({0, 0, 3});
    // The first part is a leg: its model matrix's up axis (column 1) leans
    // forward or back while walking.
    auto legLean = [&] {
        const DrawItem& leg = scene->LastFrame().items.at(0);
        return std::fabs(leg.model[6]);
    };
    world.RunFrames(10);
    ASSERT_EQ(scene->LastFrame().items.size(), 6u);
    EXPECT_LT(legLean(), 1e-5f);
    anim.SetBool("IsStart", true);
    float most = 0;
    for (int i = 0; i < 30; ++i) {
        world.Step();
        most = std::max(most, legLean());
    }
    EXPECT_GT(most, 0.2f);  // the leg's 0.8-unit axis swings by tens of degrees
}

// A figure whose animator has states walks while it is out of its rest
// state: a visitor standing at an idle point stands still, flags or not.
TEST_F(SceneRendererTest, FiguresWithStatesWalkOutsideTheirRestState) {
    box->SetActive(false);
    auto& visitor = world.CreateGameObject("Visitor");
    auto& anim = visitor.AddComponent<Animator>();
    AnimatorControllerParse machine =
        AnimatorController::Parse({"IsStart:bool", "Speed:float"}, {"Idle", "Walk"},
                                  {"Idle -> Walk: Speed > 0.1", "Walk -> Idle: Speed < 0.1"}, "Idle");
    ASSERT_TRUE(machine.Ok());
    anim.SetController(machine.controller);
    visitor.AddComponent<SkinnedMeshRenderer>();
    visitor.GetTransform().SetPosition({0, 0, 3});
    auto mostLean = [&] {
        float most = 0;
        for (int i = 0; i < 30; ++i) {
            world.Step();
            most = std::max(most, std::fabs(scene->LastFrame().items.at(0).model[6]));
        }
        return most;
    };
    anim.SetBool("IsStart", true);
    EXPECT_LT(mostLean(), 1e-5f);
    anim.SetFloat("Speed", 1.2f);
    EXPECT_GT(mostLean(), 0.1f);
    anim.SetFloat("Speed", 0.0f);
    world.Step();
    EXPECT_LT(mostLean(), 1e-5f);
}

// What stands between the camera and the target it keeps in view fades to
// see-through while it does (and out of the picking pass, so the target
// shows there), and back once it no longer does.
TEST_F(SceneRendererTest, WhatHidesTheKeptTargetFadesWhileItDoes) {
    auto& target = world.CreateGameObject("Keeper");
    target.GetTransform().SetPosition({0, 0, 6});
    auto& body = target.AddComponent<MeshRenderer>();
    body.mesh = std::make_shared<Mesh>();
    auto& keep = camera->GetGameObject().AddComponent<KeepInView>();
    keep.target = &target.GetTransform();
    keep.radius = 0.2f;
    keep.seeThroughAlpha = 0.25f;
    keep.fadeSeconds = 0.5f;
    auto boxAlpha = [&] { return scene->LastFrame().items.at(0).color.a; };
    const Vector2 centre{270, 480};

    world.Step();  // the first frame is drawn as if after a long pause: faded at once
    EXPECT_FLOAT_EQ(boxAlpha(), 0.25f);
    EXPECT_FLOAT_EQ(scene->LastFrame().items.at(1).color.a, 1.0f);  // the target's own
    EXPECT_EQ(scene->PickObject(centre), &target);

    target.GetTransform().SetPosition({4, 0, 6});  // out from behind the box
    world.RunSeconds(0.25);
    EXPECT_GT(boxAlpha(), 0.5f);  // half way back
    EXPECT_LT(boxAlpha(), 0.8f);
    world.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(boxAlpha(), 1.0f);
    EXPECT_EQ(scene->PickObject(centre), box);
    EXPECT_EQ(scene->PickObject({2, 2}), nullptr);  // only the background there

    // One that must still read as what it is (a wall) fades only to its floor.
    box->GetComponent<MeshRenderer>()->fadeFloor = 0.7f;
    target.GetTransform().SetPosition({0, 0, 6});
    world.RunSeconds(1.0);
    EXPECT_FLOAT_EQ(boxAlpha(), 0.7f);
}

// Particles are items of their system's mesh at their place and size, in
// their colour: of a shape the scene draws already they cost no draw call,
// and picking looks through them to what stands behind.
TEST_F(SceneRendererTest, ParticlesJoinTheirShapesDrawAndPickingLooksThroughThem) {
    auto& fx = world.CreateGameObject("Confetti");
    fx.GetTransform().SetPosition({0, 0, -2});  // between the camera and the box
    auto& confetti = fx.AddComponent<ParticleSystem>();
    confetti.mesh = std::make_shared<Mesh>();
    confetti.mesh->size = {1, 0.05f, 0.6f};  // a piece of paper: another size, the same box
    confetti.speed = {0, 0};
    confetti.size = {0.4f, 0.4f};
    confetti.lifetime = {5, 5};
    confetti.colors = {Color{0.1f, 0.9f, 0.2f, 1}};
    confetti.Emit(6);
    world.Step();
    const DrawList& f = scene->LastFrame();
    ASSERT_EQ(f.items.size(), 7u);
    for (size_t i = 1; i < f.items.size(); ++i) {
        const DrawItem& p = f.items[i];
        EXPECT_TRUE(p.particle);
        EXPECT_FALSE(p.castShadow);
        EXPECT_EQ(p.color, confetti.colors[0]);
        EXPECT_NEAR(Vector3(p.model[0], p.model[1], p.model[2]).Magnitude(), 0.4f, 1e-4f);
        EXPECT_NEAR(p.model[14], -2.0f, 1e-4f);
    }
    const int drawCalls = renderer->Stats().drawCalls;
    confetti.Clear();
    scene->DrawFrame(world);
    EXPECT_EQ(renderer->Stats().drawCalls, drawCalls);
    confetti.Emit(6);
    scene->DrawFrame(world);
    EXPECT_EQ(scene->PickObject({270, 480}), box);
}

TEST(KeepInViewRule, BoxesNearTheSightLineBlockIt) {
    // A unit cube turned 45 degrees about Y and stretched along its own X.
    float model[16];
    Matrix4::TRS({0, 0, 5}, Quaternion::Euler({0, 45, 0}), {4, 1, 1}, model);
    const Vector3 half{0.5f, 0.5f, 0.5f};
    const Vector3 eye{0, 0, 0};
    const struct {
        Vector3 point;
        float radius;
        bool blocks;
    } cases[] = {
        {{0, 0, 10}, 0.0f, true},      // straight through it
        {{0, 0, 3}, 0.0f, false},      // the point lies before it
        {{0, 1.3f, 10}, 0.0f, false},  // passes over it (its top is at 0.5)
        {{0, 1.3f, 10}, 0.3f, true},   // but not far enough for the radius
        {{1.6f, 0, 10}, 0.0f, true},   // its stretched arm reaches out to the side
        {{-6.0f, 0, 10}, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        EXPECT_EQ(KeepInView::Blocks(model, half, eye, c.point, c.radius), c.blocks);
    }
}

// A keeper moved in physics steps (1/50 s) under frames of 1/60 s: its model
// is drawn between the last two steps while its transform holds the
// simulated pose, and the camera following it keeps it in the same place
// on screen every frame.
TEST_F(SceneRendererTest, BodyMovedInStepsIsDrawnBetweenThemAndTheCameraKeepsItStill) {
    box->SetActive(false);
    auto& keeper = world.CreateGameObject("Keeper");
    auto& rb = keeper.AddComponent<Rigidbody>();
    rb.useGravity = false;
    keeper.AddComponent<SphereCollider>();
    keeper.AddComponent<Walker>();
    auto& model = world.CreateGameObject("Model", &keeper.GetTransform());
    model.AddComponent<MeshRenderer>().mesh = std::make_shared<Mesh>();
    camera->GetGameObject().AddComponent<CameraBrain>();
    auto& vcam = world.CreateGameObject("Follow").AddComponent<VirtualCamera>();
    vcam.follow = &keeper.GetTransform();
    vcam.followOffset = {0, 0, -5};
    world.RunFrames(10);
    int framesDrawnAway = 0;
    for (int f = 0; f < 12; ++f) {
        world.Step();
        const DrawList& frame = scene->LastFrame();
        ASSERT_EQ(frame.items.size(), 1u);
        float drawnX = frame.items[0].model[12];
        float simulatedX = keeper.GetTransform().Position().x;
        EXPECT_NEAR(frame.camera.position.x, drawnX, 1e-4f) << "frame " << f;
        EXPECT_LE(drawnX, simulatedX + 1e-5f);
        if (simulatedX - drawnX > 1e-3f) ++framesDrawnAway;
    }
    EXPECT_GT(framesDrawnAway, 6);
}

TEST_F(SceneRendererTest, ClosingTheWindowQuitsTheWorld) {
    auto& source = InputSystem::Of(world).UseSource<WindowInputSource>(*window);
    world.Step();
    EXPECT_FALSE(world.QuitRequested());
    EXPECT_FALSE(Input::GetPointer());
    window->RequestClose();
    world.Step();
    EXPECT_TRUE(source.Snapshot().quit);
    EXPECT_TRUE(world.QuitRequested());
}

}  // namespace
}  // namespace engine
