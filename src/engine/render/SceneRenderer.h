#pragma once
// Draws the scene: each frame, at the draw phase of the loop, it reads the
// main camera, the light, every live mesh, character and sprite renderer,
// the particles of every live particle system and every live canvas with
// its images and texts (plus the immediate-mode overlay), fills a DrawList
// and hands it to the FrameRenderer, then shows the frame and takes
// screenshots when asked. It only reads the scene; it
// owns no game state. The window's events reach the game through a
// WindowInputSource. What stands between the camera and the target of the
// scene's KeepInView is drawn see-through while it does.
//
// Use:
//   auto window = Window::Open({});            // or report window.Error()
//   auto renderer = FrameRenderer::Create({});  // needs the window's context
//   InputSystem::Of(world).UseSource<WindowInputSource>(**window);
//   auto& scene = world.GetOrAddSystem<SceneRenderer>(**window, **renderer);
//   scene.RequestScreenshot("shot.png", 12.0);  // --screenshot shot.png --at 12
//   while (!world.QuitRequested()) world.Step(frameSeconds);
// Destroy the renderer before the window (it frees GL objects).
#include <string>
#include <vector>

#include "engine/runtime/World.h"
#include "engine/widgets/RectTransform.h"
#include "physics/PhysicsSystem.h"
#include "render/DrawList.h"
#include "render/FrameRenderer.h"
#include "window/Window.h"

namespace engine {

class Camera;
class Canvas;
class KeepInView;
class Mesh;
class ParticleSystem;
class Renderer;
class SkinnedMeshRenderer;

class SceneRenderer final : public WorldSystem {
public:
    // Both must outlive the system (the program's window and renderer).
    SceneRenderer(Window& window, FrameRenderer& renderer);

    void OnDraw(World& world) override;
    int Order() const override { return 1000; }  // draws after every other system's draw step

    // Fills `list` from the world for a screen of the given size (pixels).
    void Collect(World& world, DrawList& list, int width, int height);
    // Collects and draws the world as it is now, without showing the frame.
    void DrawFrame(World& world);
    // The object whose mesh or figure shows opaque at a screen point (pixels,
    // bottom-left origin) in the last frame drawn, or null (background,
    // see-through things, the interface); particles are looked through. It redraws the frame's world for
    // the look-up, so it leaves the back buffer changed.
    GameObject* PickObject(Vector2 screenPoint);

    // The next drawn frame is saved as a PNG; with atSeconds >= 0, the first
    // frame drawn at or after that much unscaled time.
    void RequestScreenshot(std::string path, double atSeconds = -1.0);
    bool ScreenshotPending() const { return !screenshotPath_.empty(); }
    // The outcome of the last screenshot taken (empty error when it worked).
    const Status& LastScreenshot() const { return screenshotStatus_; }
    int ScreenshotsTaken() const { return screenshotsTaken_; }

    const DrawList& LastFrame() const { return list_; }
    // The labels of the last frame collected, in the order they took their
    // places: each one's box on screen (pixels, bottom-left origin) after
    // moving, its canvas and how opaque it was drawn. Boxes of labels behind
    // the camera, and of floating ones that gave way, are empty.
    struct LabelBox {
        Rect rect;
        const Canvas* canvas = nullptr;
        uint32_t panel = 0;  // index in the frame's DrawList::panels
        float opacity = 1.0f;
        int order = 0;   // anchored on the ground, anchored upright, floating
        Vector2 middle;  // of its items, in panel units
        Vector2 moved;   // from its own place, pixels
    };
    const std::vector<LabelBox>& Labels() const { return labels_; }
    // The screen's panels that labels keep clear of in the last frame
    // collected (LabelFreeArea widgets showing; pixels, bottom-left origin).
    const std::vector<Rect>& FreeAreas() const { return freeAreas_; }
    // Pixels kept free at the screen's sides, and between two labels.
    static constexpr float kSafeMargin = 8.0f, kLabelGap = 4.0f;
    // The most a floating label moves (a share of its height) before it
    // gives way for the frame.
    static constexpr float kFloatingNudge = 0.35f;
    const FrameStats& Stats() const { return renderer_.Stats(); }
    // Whether the drawn frame is shown on the window (off: draw and capture only).
    void SetPresent(bool present) { present_ = present; }

private:
    // A body drawn between physics steps: where its subtree is drawn
    // relative to where it is (a rigid move, world units).
    struct DrawOffset {
        const Transform* body;
        Quaternion rotation;
        Vector3 translation;
        Vector3 Apply(Vector3 p) const { return rotation * p + translation; }
    };
    // The offset of the nearest drawn-away body at or above `t`, or null.
    const DrawOffset* OffsetFor(const Transform& t) const;
    // The object's world matrix as drawn this frame.
    void DrawMatrix(const Transform& t, float out[16]) const;
    // DrawMatrix of a renderer's object, kept on the renderer while it stands still.
    void ModelOf(Renderer& r, float out[16]) const;
    void CollectObject(GameObject& go, DrawList& list);
    MeshHandle MeshOf(const Mesh& mesh);
    // What hides the KeepInView target fades out, what no longer does back in.
    void KeepTargetInView(World& world, DrawList& list);
    void CollectFigure(SkinnedMeshRenderer& figure, DrawList& list);
    void CollectParticles(const ParticleSystem& system, DrawList& list);
    void CollectCanvas(Canvas& canvas, DrawList& list, const Quaternion& cameraRotation);
    // Places the frame's labels: boxes on screen, each brought wholly inside
    // the screen when it shows in part, out of the screen's free areas and
    // lifted above the ones placed before it (a floating one gives way
    // instead), faded in front of the camera's target.
    void LayoutLabels(DrawList& list, int width, int height, float fadeSeconds);
    void CollectWidgets(Transform& t, const Canvas& canvas, bool screen, float unitScale, Vector2 origin,
                        std::vector<UiItem>& out, DrawList& list);

    Window& window_;
    FrameRenderer& renderer_;
    DrawList list_;
    std::vector<Canvas*> canvases_;  // per-frame scratch
    std::vector<LabelBox> labels_;   // per frame, as many as canvases_ holds
    std::vector<Rect> freeAreas_;    // per frame
    bool targetOnScreen_ = false;
    Vector3 targetPoint_;
    std::vector<PhysicsSystem::DrawnBody> drawnBodies_;
    std::vector<DrawOffset> offsets_;
    // The renderer behind each run of items of the frame (pick ids count
    // from 1 in this order).
    struct Owner {
        Renderer* renderer;
        Ref<Renderer> ref;
        uint32_t first, count;
    };
    std::vector<Owner> owners_;
    KeepInView* keepInView_ = nullptr;
    // The figures' limb, body and head meshes, in the mesh library numbered so.
    uint64_t figureMeshesOf_ = 0;
    MeshHandle figureMeshes_[3] = {};
    double lastFadeTime_ = -1.0;  // unscaled seconds of the last frame faded
    float fadeSeconds_ = 0.0f;    // real seconds since the frame before
    Camera* taggedCamera_ = nullptr;
    Camera* firstCamera_ = nullptr;
    std::string screenshotPath_;
    double screenshotAt_ = -1.0;
    Status screenshotStatus_;
    int screenshotsTaken_ = 0;
    bool present_ = true;
};

}  // namespace engine
