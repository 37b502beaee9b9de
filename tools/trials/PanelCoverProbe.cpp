// panel-cover-probe: how often a panel in the world hides the keeper.
//
//   panel-cover-probe [--seed N] [--seconds S] [--every S] [--scene FILE]
//
// Plays the park with the autoplay player (headless, memory store, a fixed
// calendar clock) and, every S seconds of game time (default 1), reads the
// frame a 540x960 phone would draw: a sample counts when an opaque item
// (alpha 0.9 or more) of a panel standing in the world (a ride's stats, a
// cash label, a sign: the anchored labels that face the camera) lies between
// the camera and the keeper and over the keeper's body on the screen. What
// lies on the ground (the zones' rings and prices) never stands in front of
// him, and what floats by (mood pictures, effects) is left out.
// Prints "panel-cover: seed N, SAMPLES samples, COVERED with a panel over
// the keeper (P%)". Exit status 0, or 2 for bad flags or a failed start.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/GameSession.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Canvas.h"
#include "render/DrawList.h"
#include "render/FrameRenderer.h"
#include "render/SceneRenderer.h"
#include "support/AutoplayOptions.h"
#include "window/Window.h"

using namespace engine;

namespace {

struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    float depth = 0.0f;  // clip w of the middle
    bool ok = true;
    void Grow(float x, float y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    bool Meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

class Projector {
public:
    Projector(const CameraView& cam, int width, int height)
        : w_(static_cast<float>(width)), h_(static_cast<float>(height)) {
        float view[16], proj[16];
        Matrix4::View(cam.position, cam.rotation, view);
        Matrix4::Perspective(cam.fieldOfView, static_cast<float>(width) / static_cast<float>(height),
                             cam.nearClip, cam.farClip, proj);
        Matrix4::Multiply(proj, view, vp_);
        near_ = cam.nearClip;
    }
    // Grows `box` by a world point; false when it lies behind the camera.
    bool Add(Box& box, Vector3 p) const {
        const float cw = vp_[3] * p.x + vp_[7] * p.y + vp_[11] * p.z + vp_[15];
        if (cw <= near_) return box.ok = false;
        const float cx = vp_[0] * p.x + vp_[4] * p.y + vp_[8] * p.z + vp_[12];
        const float cy = vp_[1] * p.x + vp_[5] * p.y + vp_[9] * p.z + vp_[13];
        box.Grow((cx / cw * 0.5f + 0.5f) * w_, (cy / cw * 0.5f + 0.5f) * h_);
        return true;
    }
    float Depth(Vector3 p) const { return vp_[3] * p.x + vp_[7] * p.y + vp_[11] * p.z + vp_[15]; }

private:
    float vp_[16];
    float w_, h_, near_;
};

Vector3 PanelPoint(const float m[16], float x, float y) {
    return {m[0] * x + m[4] * y + m[12], m[1] * x + m[5] * y + m[13], m[2] * x + m[6] * y + m[14]};
}

int Usage(const char* why) {
    std::fprintf(stderr,
                 "panel-cover-probe: %s\nusage: panel-cover-probe [--seed N] [--seconds S] [--every S] "
                 "[--scene FILE]\n",
                 why);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t seed = 1;
    double seconds = 7200.0, every = 1.0;
    std::string scene;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return Usage(("no value after " + a).c_str());
        const char* v = argv[++i];
        char* end = nullptr;
        if (a == "--seed")
            seed = std::strtoull(v, &end, 10);
        else if (a == "--seconds")
            seconds = std::strtod(v, &end);
        else if (a == "--every")
            every = std::strtod(v, &end);
        else if (a == "--scene")
            scene = v, end = const_cast<char*>(v) + std::string(v).size();
        else
            return Usage(("unknown flag " + a).c_str());
        if (!end || *end != '\0') return Usage(("bad value for " + a).c_str());
    }
    if (!(seconds > 0.0) || !(every > 0.0)) return Usage("--seconds and --every take positive numbers");

    CommandLine options = AutoplayOptions(seed);
    options.now = 1700000000;
    if (!scene.empty()) options.scene = scene;
    // The window first: it sets the screen size the autoplay player sees.
    WindowConfig config;
    config.hidden = true;
    config.highDpi = false;
    config.vsync = false;
    Result<std::unique_ptr<Window>> window = Window::Open(config);
    if (!window) return Usage(window.Error().c_str());
    Result<std::unique_ptr<FrameRenderer>> renderer = FrameRenderer::Create({});
    if (!renderer) return Usage(renderer.Error().c_str());
    GameSession session(options);
    if (session.Setup() != 0) return Usage("the game did not start");
    SceneRenderer drawn(*window.Value(), *renderer.Value());
    World& world = session.GetWorld();
    const int w = window.Value()->DrawableWidth(), h = window.Value()->DrawableHeight();
    DrawList list;
    long samples = 0, covered = 0;
    const auto framesEach = static_cast<int64_t>(std::llround(every * 60.0));
    for (double t = every; t <= seconds + 1e-9; t += every) {
        if (session.RunHeadless(framesEach) != 0) return Usage("the run failed");
        drawn.Collect(world, list, w, h);
        const std::vector<GameObject*> players = world.FindGameObjectsWithTag("Player");
        const CapsuleCollider* body =
            players.empty() ? nullptr : players.front()->GetComponent<CapsuleCollider>();
        if (!body) continue;
        ++samples;
        const Projector project(list.camera, w, h);
        // The keeper's body: the box round its capsule.
        const Transform& k = body->GetTransform();
        const Vector3 middle = k.TransformPoint(body->center);
        Box keeper;
        for (int c = 0; c < 8; ++c)
            project.Add(keeper, middle + Vector3{c & 1 ? body->radius : -body->radius,
                                                 (c & 2 ? 0.5f : -0.5f) * body->height,
                                                 c & 4 ? body->radius : -body->radius});
        if (!keeper.ok) continue;
        const float keeperDepth = project.Depth(middle);
        bool hidden = false;
        for (const SceneRenderer::LabelBox& label : drawn.Labels()) {
            const Canvas& c = *label.canvas;
            if (!c.faceCamera || c.label != CanvasLabel::Anchored) continue;
            const WorldPanel& panel = list.panels[label.panel];
            const size_t end =
                std::min<size_t>(list.panelItems.size(), size_t{panel.firstItem} + panel.itemCount);
            for (size_t i = panel.firstItem; i < end && !hidden; ++i) {
                const UiItem& item = list.panelItems[i];
                if (item.color.a < 0.9f) continue;
                float x = item.x, y = item.y, iw = item.width, ih = item.height;
                if (item.kind == UiKind::Text) {  // as wide as its glyphs, roughly
                    const float tw = std::min(iw, 0.6f * item.fontSize * static_cast<float>(item.textLength));
                    const float th = std::min(ih, 1.2f * item.fontSize);
                    x += (iw - tw) * 0.5f, y += (ih - th) * 0.5f, iw = tw, ih = th;
                }
                Box b;
                for (int c = 0; c < 4; ++c)
                    project.Add(b,
                                PanelPoint(panel.matrix, x + (c & 1 ? iw : 0.0f), y + (c & 2 ? ih : 0.0f)));
                if (!b.ok) continue;
                const float depth = project.Depth(PanelPoint(panel.matrix, x + iw * 0.5f, y + ih * 0.5f));
                hidden = depth < keeperDepth && b.Meets(keeper);
            }
            if (hidden) break;
        }
        covered += hidden ? 1 : 0;
    }
    std::printf("panel-cover: seed %llu, %ld samples, %ld with a panel over the keeper (%.2f%%)\n",
                static_cast<unsigned long long>(seed), samples, covered,
                samples > 0 ? 100.0 * static_cast<double>(covered) / static_cast<double>(samples) : 0.0);
    return 0;
}
