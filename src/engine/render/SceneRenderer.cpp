#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "animation/AnimatorController.h"
#include "camera/KeepInView.h"
#include "engine/animation/Animator.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Renderer.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Gui.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Screen.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace engine {
namespace {

const Material* MaterialAt(const Renderer& r, size_t index) {
    if (index == 0 && r.sharedMaterial) return r.sharedMaterial.get();
    if (index < r.sharedMaterials.size() && r.sharedMaterials[index]) return r.sharedMaterials[index].get();
    return nullptr;
}

void ApplyMaterial(DrawItem& item, const Material* m, Color fallback) {
    if (!m) {
        item.color = fallback;
        return;
    }
    item.color = m->color;
    item.emission = m->emission;
    item.unlit = m->unlit;
}

void ObjectMatrix(const Transform& t, float out[16]) {
    Matrix4::TRS(t.Position(), t.Rotation(), t.LossyScale(), out);
}

bool HasCanvasAbove(const Transform& t) {
    for (const Transform* p = t.Parent(); p; p = p->Parent())
        if (p->GetGameObject().GetComponent<Canvas>()) return true;
    return false;
}

// A label of its own inside another world canvas (a zone's sign): laid out
// and placed as a canvas of its own, not as widgets of the one around it.
bool OwnLabel(const Canvas* c) {
    return c && c->renderMode == CanvasRenderMode::WorldSpace && c->label != CanvasLabel::None;
}

// The widget's rectangle in its canvas's units with the local scales of the
// widget and its parents (up to the canvas) applied about its pivot, and its
// turn about the screen axis (degrees, counter-clockwise). A screen widget
// takes its rectangle from the screen instead (withRect false: left empty,
// as walking its parents' rectangles is most of a widget's read).
struct WidgetPlacement {
    Rect rect;
    float scaleY = 1.0f;
    float rotation = 0.0f;
};

WidgetPlacement Place(const RectTransform& rt, bool withRect) {
    WidgetPlacement p;
    if (withRect) p.rect = rt.ScaledCanvasRect();
    float sy = 1.0f;
    Quaternion q = Quaternion::Identity();
    for (const Transform* t = &rt.GetTransform(); t; t = t->Parent()) {
        if (t->GetGameObject().GetComponent<Canvas>()) break;
        sy *= t->LocalScale().y;
        q = t->LocalRotation() * q;
    }
    p.scaleY = sy;
    float z = q.EulerAngles().z;
    p.rotation = z > 180.0f ? z - 360.0f : z;
    return p;
}

constexpr float kWorldTextOutline = 0.06f;  // fraction of the font size
constexpr Color kWorldTextOutlineColor{0.08f, 0.1f, 0.16f, 0.8f};

constexpr Color kSkin{0.98f, 0.82f, 0.68f, 1};
constexpr Color kTrousers{0.26f, 0.29f, 0.4f, 1};

}  // namespace

SceneRenderer::SceneRenderer(Window& window, FrameRenderer& renderer) : window_(window), renderer_(renderer) {
    Screen::SetSize(window_.DrawableWidth(), window_.DrawableHeight());
}

void SceneRenderer::RequestScreenshot(std::string path, double atSeconds) {
    screenshotPath_ = std::move(path);
    screenshotAt_ = atSeconds;
}

void SceneRenderer::OnDraw(World& world) {
    // Off screen and waiting for a later screenshot frame: nothing to draw yet
    // (a screenshot at 30 minutes would otherwise draw 108,000 frames).
    if (!present_ && !screenshotPath_.empty() && world.GetTime().unscaledTime + 1e-9 < screenshotAt_) return;
    DrawFrame(world);
    if (!screenshotPath_.empty() && world.GetTime().unscaledTime + 1e-9 >= screenshotAt_) {
        screenshotStatus_ = renderer_.Screenshot(screenshotPath_);
        // A failure is the caller's to report (LastScreenshot), once.
        if (screenshotStatus_.Ok()) {
            ++screenshotsTaken_;
            Log::Info("screenshot saved to " + screenshotPath_);
        }
        screenshotPath_.clear();
    }
    if (present_) window_.SwapBuffers();
}

void SceneRenderer::DrawFrame(World& world) {
    const int w = window_.DrawableWidth(), h = window_.DrawableHeight();
    Collect(world, list_, w, h);
    renderer_.Render(list_, w, h);
}

GameObject* SceneRenderer::PickObject(Vector2 screenPoint) {
    const uint32_t id = renderer_.Pick(list_, window_.DrawableWidth(), window_.DrawableHeight(),
                                       static_cast<int>(std::floor(screenPoint.x)),
                                       static_cast<int>(std::floor(screenPoint.y)));
    if (id == 0 || id > owners_.size()) return nullptr;
    Renderer* r = owners_[id - 1].ref.Get();
    return r ? &r->GetGameObject() : nullptr;
}

const SceneRenderer::DrawOffset* SceneRenderer::OffsetFor(const Transform& t) const {
    if (offsets_.empty()) return nullptr;
    for (const Transform* x = &t; x; x = x->Parent())
        for (const DrawOffset& o : offsets_)
            if (o.body == x) return &o;
    return nullptr;
}

void SceneRenderer::DrawMatrix(const Transform& t, float out[16]) const {
    const DrawOffset* o = OffsetFor(t);
    if (!o) {
        ObjectMatrix(t, out);
        return;
    }
    Matrix4::TRS(o->Apply(t.Position()), o->rotation * t.Rotation(), t.LossyScale(), out);
}

void SceneRenderer::ModelOf(Renderer& r, float out[16]) const {
    // Kept from the frame before while neither its transform nor any of its
    // parents changed since (and no body carries it between physics steps).
    const Transform& t = r.GetTransform();
    uint64_t stamp = 0;
    for (const Transform* x = &t; x; x = x->Parent()) stamp = std::max(stamp, x->ChangeStamp());
    const bool carried = OffsetFor(t) != nullptr;
    if (stamp != r.drawnStamp || carried) {
        DrawMatrix(t, r.drawnModel);
        r.drawnStamp = carried ? 0 : stamp;
    }
    std::copy_n(r.drawnModel, 16, out);
}

void SceneRenderer::Collect(World& world, DrawList& list, int width, int height) {
    list.Clear();
    canvases_.clear();
    // Bodies moved in fixed steps are drawn between their last two poses.
    offsets_.clear();
    if (const PhysicsSystem* physics = world.GetSystem<PhysicsSystem>()) {
        physics->DrawPoses(world.FixedStepFraction(), drawnBodies_);
        for (const PhysicsSystem::DrawnBody& b : drawnBodies_) {
            Quaternion q = b.drawn.rotation * b.simulated.rotation.Inverse();
            offsets_.push_back({b.transform, q, b.drawn.position - q * b.simulated.position});
        }
    }
    taggedCamera_ = firstCamera_ = nullptr;
    keepInView_ = nullptr;
    owners_.clear();
    world.ForEachObject([this, &list](GameObject& go) {
        if (!go.ActiveInHierarchy() || go.IsDestroyPending()) return;
        CollectObject(go, list);
    });
    // The main camera: the live one tagged "MainCamera", else the first live one.
    Camera* camera = taggedCamera_ ? taggedCamera_ : firstCamera_;
    Quaternion cameraRotation = Quaternion::Identity();
    if (camera) {
        const Transform& t = camera->GetTransform();
        cameraRotation = t.Rotation();
        list.camera.position = t.Position();
        // The rig already places a camera that follows a drawn-away body; a
        // camera carried by one moves with it.
        if (const DrawOffset* o = OffsetFor(t)) {
            list.camera.position = o->Apply(t.Position());
            cameraRotation = o->rotation * cameraRotation;
            list.camera.rotation = cameraRotation;
        }
        list.camera.rotation = cameraRotation;
        list.camera.fieldOfView = camera->fieldOfView;
        list.camera.nearClip = camera->nearClipPlane;
        list.camera.farClip = camera->farClipPlane;
        list.camera.background = camera->backgroundColor;
        list.camera.aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
    }
    list.light = DirectionalLight{};
    if (Light* light = world.FindObjectOfType<Light>()) {
        list.light.direction = light->GetTransform().Forward();
        list.light.color = light->color;
        list.light.intensity = light->intensity;
        list.light.ambient = light->ambient;
    }
    // Without a camera nothing of the world is seen, only the interface.
    if (!camera) {
        list.items.clear();
        list.panels.clear();
        list.panelItems.clear();
        owners_.clear();
    }
    KeepTargetInView(world, list);
    // World canvases first (they are part of the world), then screen
    // canvases from the lowest sorting order up.
    // (An insertion sort: stable, and a frame has only a few canvases, so no
    // scratch buffer is needed.)
    auto before = [](const Canvas* a, const Canvas* b) {
        bool aScreen = a->renderMode == CanvasRenderMode::ScreenSpace;
        bool bScreen = b->renderMode == CanvasRenderMode::ScreenSpace;
        if (aScreen != bScreen) return !aScreen;
        return aScreen && a->sortingOrder < b->sortingOrder;
    };
    for (size_t i = 1; i < canvases_.size(); ++i)
        for (size_t j = i; j > 0 && before(canvases_[j], canvases_[j - 1]); --j)
            std::swap(canvases_[j], canvases_[j - 1]);
    labels_.clear();
    labels_.reserve(canvases_.capacity());  // a label per canvas at most
    freeAreas_.clear();
    for (Canvas* c : canvases_) {
        if (c->renderMode == CanvasRenderMode::WorldSpace && !camera) continue;
        CollectCanvas(*c, list, cameraRotation);
    }
    if (camera) LayoutLabels(list, width, height, fadeSeconds_);

    // The immediate-mode overlay, on top of everything.
    for (const GuiLabel& g : Gui::Labels()) {
        UiItem& item =
            list.AddText(Gui::TextOf(g), g.rect.x, static_cast<float>(height) - g.rect.y - g.rect.height,
                         g.rect.width, g.rect.height, g.style.fontSize, g.style.textColor, g.style.alignment);
        item.bold = g.style.bold;
        item.wrap = true;
    }
}

MeshHandle SceneRenderer::MeshOf(const Mesh& mesh) {
    Mesh::DrawnAs& kept = mesh.drawnAs;
    const uint64_t library = renderer_.Meshes().Serial();
    if (kept.library != library || kept.shape != mesh.shape || !(kept.size == mesh.size) ||
        kept.segments != mesh.segments)
        kept = {library, renderer_.Mesh({mesh.shape, mesh.size, mesh.segments}).Value(), mesh.shape,
                mesh.size, mesh.segments};
    return MeshHandle(kept.handle);
}

void SceneRenderer::CollectObject(GameObject& go, DrawList& list) {
    // The kinds read here are final classes, told apart by their registered
    // types (a dynamic_cast per kind per component was most of this walk).
    static const ComponentType* const kMesh = &MeshRenderer::StaticType();
    static const ComponentType* const kFigure = &SkinnedMeshRenderer::StaticType();
    static const ComponentType* const kSprite = &SpriteRenderer::StaticType();
    static const ComponentType* const kCanvas = &Canvas::StaticType();
    static const ComponentType* const kCamera = &Camera::StaticType();
    static const ComponentType* const kKeepInView = &KeepInView::StaticType();
    static const ComponentType* const kParticles = &ParticleSystem::StaticType();
    for (size_t i = 0; i < go.ComponentCount(); ++i) {
        Component& c = go.ComponentAt(i);
        if (!c.IsLive()) continue;
        const ComponentType* type = &c.Type();
        if (type == kMesh) {
            auto* mr = static_cast<MeshRenderer*>(&c);
            if (!mr->mesh) continue;
            owners_.push_back({mr, mr, static_cast<uint32_t>(list.items.size()), 1});
            DrawItem& item = list.items.emplace_back();
            item.pickId = static_cast<uint32_t>(owners_.size());
            item.mesh = MeshOf(*mr->mesh);
            ModelOf(*mr, item.model);
            ApplyMaterial(item, MaterialAt(*mr, 0), Color::White());
            item.castShadow = mr->castShadow;
        } else if (type == kFigure) {
            CollectFigure(*static_cast<SkinnedMeshRenderer*>(&c), list);
        } else if (type == kSprite) {
            auto* sr = static_cast<SpriteRenderer*>(&c);
            WorldPanel& panel = list.panels.emplace_back();
            DrawMatrix(go.GetTransform(), panel.matrix);
            panel.firstItem = static_cast<uint32_t>(list.panelItems.size());
            panel.itemCount = 1;
            UiItem& q = list.panelItems.emplace_back();
            q.x = -sr->size.x * 0.5f, q.y = -sr->size.y * 0.5f, q.width = sr->size.x, q.height = sr->size.y;
            q.color = sr->color;
            q.sprite = renderer_.Sprite(sr->sprite);
        } else if (type == kCanvas) {
            auto* canvas = static_cast<Canvas*>(&c);
            if (OwnLabel(canvas) || !HasCanvasAbove(go.GetTransform())) canvases_.push_back(canvas);
        } else if (type == kCamera) {
            auto* cam = static_cast<Camera*>(&c);
            if (!firstCamera_) firstCamera_ = cam;
            if (!taggedCamera_ && go.CompareTag("MainCamera")) taggedCamera_ = cam;
        } else if (type == kKeepInView) {
            if (!keepInView_) keepInView_ = static_cast<KeepInView*>(&c);
        } else if (type == kParticles) {
            CollectParticles(*static_cast<ParticleSystem*>(&c), list);
        }
    }
}

// Each particle is its mesh at its place, turn and size, opaque and in its
// own colour: it joins the instanced draw of its geometry, casts no shadow,
// and picking and the fade of what hides the keeper look through it.
void SceneRenderer::CollectParticles(const ParticleSystem& system, DrawList& list) {
    if (!system.mesh || system.ParticleCount() == 0) return;
    const MeshHandle mesh = MeshOf(*system.mesh);
    for (const Particle& p : system.Particles()) {
        const float size = system.SizeOf(p);
        if (size <= 0.0f) continue;
        DrawItem& item = list.items.emplace_back();
        item.mesh = mesh;
        Matrix4::TRS(p.position, system.RotationOf(p), Vector3{size, size, size}, item.model);
        item.color = p.color;
        item.color.a = 1.0f;
        item.unlit = system.unlit;
        item.particle = true;
    }
}

// A low-poly figure standing on the object's origin: legs, body, arms and
// head, sized by its height (world units). While its animator says it walks
// the legs and arms swing, faster with "RunSpeed" / "Speed"; the phase comes
// from the world clock and the object, so the renderer keeps no state of its
// own. An animator with states walks while it is out of its default (rest)
// state, the keeper's "Run" or a visitor's "Walk"; one without states while
// "IsRun" or "IsStart" is set.
void SceneRenderer::CollectFigure(SkinnedMeshRenderer& sk, DrawList& list) {
    GameObject& go = sk.GetGameObject();
    const float hgt = sk.height;
    float swing = 0.0f;
    if (const Animator* anim = go.GetComponentInParent<Animator>(); anim && anim->IsLive()) {
        const AnimatorController& machine = anim->Controller();
        bool walking = false;
        if (!machine.states.empty() && machine.defaultState >= 0) {
            // Out of the default state (state names are unique).
            const int now = anim->CurrentStateIndex();
            walking = now >= 0 && now != machine.defaultState &&
                      !machine.states[static_cast<size_t>(now)].name.empty();
        } else {
            walking = (anim->HasParameter("IsRun") && anim->GetBool("IsRun")) ||
                      (anim->HasParameter("IsStart") && anim->GetBool("IsStart"));
        }
        if (walking) {
            float pace = anim->HasParameter("RunSpeed") ? anim->GetFloat("RunSpeed")
                         : anim->HasParameter("Speed")  ? anim->GetFloat("Speed")
                                                        : 1.0f;
            float cadence =
                9.0f * anim->Speed() * Mathf::Clamp(0.6f + 0.4f * pace, 0.3f, 2.5f);  // radians per second
            float phase = static_cast<float>(go.GetWorld().GetTime().time) * cadence +
                          static_cast<float>(go.SlotIndex() % 17) * 0.37f;
            swing = Mathf::Sin(phase) * 32.0f;  // degrees
        }
    }
    float base[16];
    DrawMatrix(go.GetTransform(), base);
    owners_.push_back({&sk, &sk, static_cast<uint32_t>(list.items.size()), 0});
    if (figureMeshesOf_ != renderer_.Meshes().Serial()) {
        figureMeshesOf_ = renderer_.Meshes().Serial();
        figureMeshes_[0] = renderer_.Mesh({MeshShape::Capsule, {1, 1, 1}, 8});
        figureMeshes_[1] = renderer_.Mesh({MeshShape::Capsule, {1, 1.4f, 1}, 10});
        figureMeshes_[2] = renderer_.Mesh({MeshShape::Sphere, {1, 1, 1}, 10});
    }
    const MeshHandle limb = figureMeshes_[0], body = figureMeshes_[1], head = figureMeshes_[2];
    struct Part {
        MeshHandle mesh;
        Vector3 position, scale;
        float pivotY, swing;  // limbs turn about a pivot at this height (fractions of the height)
        size_t material;
        Color fallback;
        bool shadow;
    };
    const Part parts[] = {
        {limb, {-0.07f, 0.2f, 0}, {0.12f, 0.4f, 0.12f}, 0.4f, swing, 2, kTrousers, false},
        {limb, {0.07f, 0.2f, 0}, {0.12f, 0.4f, 0.12f}, 0.4f, -swing, 2, kTrousers, false},
        {body, {0, 0.56f, 0}, {0.3f, 0.3f, 0.24f}, 0, 0, 0, Color::White(), true},
        {limb, {-0.19f, 0.57f, 0}, {0.08f, 0.32f, 0.08f}, 0.72f, -swing * 0.8f, 0, Color::White(), false},
        {limb, {0.19f, 0.57f, 0}, {0.08f, 0.32f, 0.08f}, 0.72f, swing * 0.8f, 0, Color::White(), false},
        {head, {0, 0.88f, 0}, {0.22f, 0.22f, 0.22f}, 0, 0, 1, kSkin, false},
    };
    for (const Part& p : parts) {
        DrawItem& item = list.items.emplace_back();
        item.mesh = p.mesh;
        Quaternion turn = Quaternion::AngleAxis(p.swing, Vector3::Right());
        Vector3 pivot{p.position.x, p.pivotY, 0};
        Vector3 centre = p.swing != 0.0f ? pivot + turn * (p.position - pivot) : p.position;
        float local[16];
        Matrix4::TRS(centre * hgt, turn, p.scale * hgt, local);
        Matrix4::Multiply(base, local, item.model);
        ApplyMaterial(item, MaterialAt(sk, p.material), p.fallback);
        item.castShadow = p.shadow && sk.castShadow;
        item.pickId = static_cast<uint32_t>(owners_.size());
        ++owners_.back().count;
    }
}

void SceneRenderer::KeepTargetInView(World& world, DrawList& list) {
    // The fade follows the real time since the last frame drawn: a frame
    // drawn after a long pause (a screenshot late in a run) is fully faded.
    const double now = world.GetTime().unscaledTime;
    const float seconds = lastFadeTime_ < 0.0 ? 1e9f : static_cast<float>(now - lastFadeTime_);
    lastFadeTime_ = now;
    fadeSeconds_ = seconds;
    const KeepInView* rule = keepInView_;
    const Transform* target = rule ? rule->target.Get() : nullptr;
    const bool active =
        target && target->GetGameObject().ActiveInHierarchy() && (taggedCamera_ || firstCamera_);
    Vector3 point;
    if (active) {
        point = target->TransformPoint(rule->targetOffset);
        if (const DrawOffset* o = OffsetFor(*target)) point = o->Apply(point);
    }
    targetOnScreen_ = active;
    targetPoint_ = point;
    const Vector3 eye = list.camera.position;
    for (const Owner& owner : owners_) {
        Renderer& r = *owner.renderer;
        bool inTheWay = false;
        for (uint32_t k = owner.first; active && k < owner.first + owner.count && !inTheWay; ++k) {
            const DrawItem& it = list.items[k];
            if (!renderer_.Meshes().Valid(it.mesh)) continue;
            inTheWay = KeepInView::Blocks(it.model, renderer_.Meshes().At(it.mesh).halfExtents, eye, point,
                                          rule->radius);
        }
        if (inTheWay && r.GetTransform().IsChildOf(*target)) inTheWay = false;  // the target's own
        if (!inTheWay && r.drawnOpacity >= 1.0f) continue;
        r.drawnOpacity = active ? rule->Fade(r.drawnOpacity, inTheWay, seconds, r.fadeFloor) : 1.0f;
        for (uint32_t k = owner.first; k < owner.first + owner.count; ++k)
            list.items[k].color.a *= r.drawnOpacity;
    }
}

void SceneRenderer::CollectCanvas(Canvas& canvas, DrawList& list, const Quaternion& cameraRotation) {
    Transform& root = canvas.GetTransform();
    if (canvas.renderMode == CanvasRenderMode::ScreenSpace) {
        CollectWidgets(root, canvas, true, canvas.ScaleFactor(), {}, list.ui, list);
        return;
    }
    WorldPanel& panel = list.panels.emplace_back();
    const DrawOffset* offset = OffsetFor(root);
    Quaternion rotation = canvas.faceCamera ? cameraRotation : root.Rotation();
    if (offset && !canvas.faceCamera) rotation = offset->rotation * rotation;
    Vector3 position = offset ? offset->Apply(root.Position()) : root.Position();
    Matrix4::TRS(position, rotation, root.LossyScale() * canvas.worldScale, panel.matrix);
    panel.firstItem = static_cast<uint32_t>(list.panelItems.size());
    if (canvas.label != CanvasLabel::None) {
        panel.overTheScene = true;
        panel.upright = canvas.faceCamera;
        LabelBox& box = labels_.emplace_back();
        box.canvas = &canvas;
        box.panel = static_cast<uint32_t>(list.panels.size() - 1);
        box.order = canvas.label == CanvasLabel::Floating ? 2 : canvas.faceCamera ? 1 : 0;
    }
    // The canvas's own position places it in the world; its widgets are laid
    // out around its pivot.
    Vector2 origin;
    if (const auto* rt = canvas.GetComponent<RectTransform>()) origin = rt->AnchoredPosition();
    size_t panelIndex = list.panels.size() - 1;
    CollectWidgets(root, canvas, false, 1.0f, origin, list.panelItems, list);
    list.panels[panelIndex].itemCount =
        static_cast<uint32_t>(list.panelItems.size()) - list.panels[panelIndex].firstItem;
}

void SceneRenderer::LayoutLabels(DrawList& list, int width, int height, float fadeSeconds) {
    if (labels_.empty()) return;
    const CameraView& cam = list.camera;
    float view[16], proj[16], vp[16];
    Matrix4::View(cam.position, cam.rotation, view);
    Matrix4::Perspective(cam.fieldOfView, cam.aspect > 0.0f ? cam.aspect : 1.0f, cam.nearClip, cam.farClip,
                         proj);
    Matrix4::Multiply(proj, view, vp);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // World units per pixel at clip depth `depth` (for moving a label by pixels).
    const float focal = 1.0f / Mathf::Tan(cam.fieldOfView * 0.5f * Mathf::kDeg2Rad);
    const Vector3 up = cam.rotation * Vector3::Up(), right = cam.rotation * Vector3::Right();
    struct Projected {
        float x, y, depth;
        bool ok;
    };
    auto project = [&](const float m[16], float x, float y) {
        const float px = m[0] * x + m[4] * y + m[12], py = m[1] * x + m[5] * y + m[13],
                    pz = m[2] * x + m[6] * y + m[14];
        const float cw = vp[3] * px + vp[7] * py + vp[11] * pz + vp[15];
        if (cw <= cam.nearClip) return Projected{0, 0, cw, false};
        const float cx = vp[0] * px + vp[4] * py + vp[8] * pz + vp[12];
        const float cy = vp[1] * px + vp[5] * py + vp[9] * pz + vp[13];
        return Projected{(cx / cw * 0.5f + 0.5f) * w, (cy / cw * 0.5f + 0.5f) * h, cw, true};
    };
    // Whether a panel item belongs to its label's box (and moves and fades
    // with it): every item of one facing the camera, only the texts of one
    // lying on the ground (a zone's ring stays where standing starts it).
    auto ofLabel = [](const LabelBox& box, const UiItem& item) {
        return box.canvas->faceCamera || item.kind == UiKind::Text;
    };
    // Each label's box: its items' (texts as wide as their glyphs, roughly).
    for (LabelBox& box : labels_) {
        const WorldPanel& panel = list.panels[box.panel];
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        float u0 = 1e30f, v0 = 1e30f, u1 = -1e30f, v1 = -1e30f;  // the same in panel units
        bool behind = false;
        const size_t end =
            std::min<size_t>(list.panelItems.size(), size_t{panel.firstItem} + panel.itemCount);
        for (size_t i = panel.firstItem; i < end && !behind; ++i) {
            const UiItem& item = list.panelItems[i];
            if (!ofLabel(box, item)) continue;
            float ix = item.x, iw = item.width, iy = item.y, ih = item.height;
            if (item.kind == UiKind::Text) {
                // Bold glyphs run about 0.6 of the font size wide; one line.
                const float textW = std::min(iw, 0.6f * item.fontSize * static_cast<float>(item.textLength));
                const float textH = std::min(ih, 1.2f * item.fontSize);
                ix += (iw - textW) * 0.5f, iy += (ih - textH) * 0.5f, iw = textW, ih = textH;
            }
            u0 = std::min(u0, ix), u1 = std::max(u1, ix + iw), v0 = std::min(v0, iy),
            v1 = std::max(v1, iy + ih);
            for (int k = 0; k < 4; ++k) {
                const Projected p = project(panel.matrix, ix + (k & 1 ? iw : 0.0f), iy + (k & 2 ? ih : 0.0f));
                if (!p.ok) {
                    behind = true;
                    break;
                }
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y),
                y1 = std::max(y1, p.y);
            }
        }
        box.rect = behind || x1 < x0 ? Rect{} : Rect{x0, y0, x1 - x0, y1 - y0};
        box.middle = {(u0 + u1) * 0.5f, (v0 + v1) * 0.5f};
    }
    // Ground labels keep their places first, then upright ones, then the
    // floating ones; each keeps its scene order within its kind.
    // (An insertion sort: stable and with no scratch buffer; the list comes
    // nearly sorted, in scene order.)
    for (size_t i = 1; i < labels_.size(); ++i)
        for (size_t j = i; j > 0 && labels_[j].order < labels_[j - 1].order; --j)
            std::swap(labels_[j], labels_[j - 1]);
    const Projected target = targetOnScreen_ ? [&] {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, targetPoint_.x, targetPoint_.y, targetPoint_.z, 1};
        return project(m, 0, 0);
    }()
                                             : Projected{0, 0, 0, false};
    const KeepInView* rule = keepInView_;
    auto meets = [](const Rect& a, const Rect& b, float gap) {
        return a.width > 0.0f && b.width > 0.0f && a.x < b.x + b.width + gap && b.x < a.x + a.width + gap &&
               a.y < b.y + b.height + gap && b.y < a.y + a.height + gap;
    };
    for (size_t i = 0; i < labels_.size(); ++i) {
        LabelBox& box = labels_[i];
        if (box.rect.width <= 0.0f) continue;
        WorldPanel& panel = list.panels[box.panel];
        Rect& r = box.rect;
        const Rect placed = r;
        // A label that shows in part comes wholly inside the screen, short
        // of its margins (one wholly off the screen stays with what it
        // belongs to, off it too).
        const bool shows = r.x < w && r.x + r.width > 0.0f && r.y < h && r.y + r.height > 0.0f;
        if (shows && r.width < w - 2.0f * kSafeMargin) {
            if (r.x < kSafeMargin) r.x = kSafeMargin;
            if (r.x + r.width > w - kSafeMargin) r.x = w - kSafeMargin - r.width;
        }
        if (shows && r.height < h - 2.0f * kSafeMargin) {
            if (r.y < kSafeMargin) r.y = kSafeMargin;
            if (r.y + r.height > h - kSafeMargin) r.y = h - kSafeMargin - r.height;
        }
        // Clear of the screen's own panels and of every label placed before
        // it: the nearest place where it is, just above, below or beside one
        // of them (up before down), inside the screen.
        auto clearAt = [&](float x, float y) {
            const Rect c{x, y, r.width, r.height};
            if (shows && (x < kSafeMargin - 0.01f || x + r.width > w - kSafeMargin + 0.01f ||
                          y < kSafeMargin - 0.01f || y + r.height > h - kSafeMargin + 0.01f))
                return false;
            for (const Rect& a : freeAreas_)
                if (meets(c, a, kLabelGap)) return false;
            for (size_t j = 0; j < i; ++j)
                if (meets(c, labels_[j].rect, kLabelGap)) return false;
            return true;
        };
        // One wholly off the screen keeps its place there: moved clear of
        // another, it could come back half onto the screen.
        bool clear = !shows || clearAt(r.x, r.y);
        if (!clear) {
            float bestX = r.x, bestY = r.y, bestMove = 1e30f;
            auto tryAt = [&](float x, float y) {
                const float move = Mathf::Hypot(x - r.x, y - r.y) + (y < r.y ? 0.5f : 0.0f);
                if (move < bestMove && clearAt(x, y)) bestX = x, bestY = y, bestMove = move;
            };
            constexpr float kPast = kLabelGap + 0.01f;
            auto around = [&](const Rect& o) {
                if (o.width <= 0.0f) return;
                tryAt(r.x, o.y + o.height + kPast);
                tryAt(r.x, o.y - kPast - r.height);
                tryAt(o.x + o.width + kPast, r.y);
                tryAt(o.x - kPast - r.width, r.y);
            };
            for (const Rect& a : freeAreas_) around(a);
            for (size_t j = 0; j < i; ++j) around(labels_[j].rect);
            // Hemmed in on two sides: farther out, a quarter of its size a step.
            const float step = 0.25f * std::max(r.width, r.height);
            for (int k = 1; k <= 16 && bestMove >= 1e30f; ++k)
                for (int dirX = -1; dirX <= 1; ++dirX)
                    for (int dirY = -1; dirY <= 1; ++dirY)
                        if (dirX != 0 || dirY != 0)
                            tryAt(r.x + static_cast<float>(dirX * k) * step,
                                  r.y + static_cast<float>(dirY * k) * step);
            clear = bestMove < 1e30f;
            r.x = bestX, r.y = bestY;
        }
        const float dx = r.x - placed.x, dy = r.y - placed.y;
        box.moved = {dx, dy};
        // A floating one (a mood picture, a passing effect) that would have to
        // move by more than a nudge gives way this frame instead: it belongs
        // just over what it shows (back once the place is free).
        const bool givesWay =
            box.order == 2 &&
            (!clear || Mathf::Hypot(dx, dy) > kFloatingNudge * std::max(placed.height, 1.0f));
        if (!givesWay && (dx != 0.0f || dy != 0.0f)) {
            if (panel.upright) {
                const Projected centre = project(panel.matrix, 0, 0);
                const float unitsPerPixel = centre.ok ? 2.0f * centre.depth / (focal * h) : 0.0f;
                const Vector3 move = (right * dx + up * dy) * unitsPerPixel;
                panel.matrix[12] += move.x, panel.matrix[13] += move.y, panel.matrix[14] += move.z;
            } else {
                // On the ground only the texts move, within the panel's plane:
                // the pixels a panel unit moves them by, about their middle.
                const Projected o = project(panel.matrix, box.middle.x, box.middle.y);
                const Projected ax = project(panel.matrix, box.middle.x + 1.0f, box.middle.y);
                const Projected ay = project(panel.matrix, box.middle.x, box.middle.y + 1.0f);
                const float a = ax.x - o.x, b = ay.x - o.x, c = ax.y - o.y, d = ay.y - o.y;
                const float det = a * d - b * c;
                if (o.ok && ax.ok && ay.ok && std::fabs(det) > 1e-9f) {
                    const float du = (d * dx - b * dy) / det, dv = (a * dy - c * dx) / det;
                    const size_t end =
                        std::min<size_t>(list.panelItems.size(), size_t{panel.firstItem} + panel.itemCount);
                    for (size_t k = panel.firstItem; k < end; ++k)
                        if (ofLabel(box, list.panelItems[k]))
                            list.panelItems[k].x += du, list.panelItems[k].y += dv;
                }
            }
        }
        // See-through, as meshes and figures are, while the camera's target
        // (its body's width about its point) stands behind it.
        const Projected centre = project(panel.matrix, box.middle.x, box.middle.y);
        const float pixelsPerUnit = target.ok ? focal * h / (2.0f * target.depth) : 0.0f;
        const float reach = target.ok ? rule->radius * pixelsPerUnit : 0.0f;
        const float reachUp = target.ok ? std::max(rule->radius, rule->halfHeight) * pixelsPerUnit : 0.0f;
        const bool inFront = target.ok && centre.ok && centre.depth < target.depth &&
                             target.x + reach >= r.x && target.x - reach <= r.x + r.width &&
                             target.y + reachUp >= r.y && target.y - reachUp <= r.y + r.height;
        float& opacity = box.canvas->drawnOpacity;
        if (inFront || opacity < 1.0f) opacity = rule ? rule->Fade(opacity, inFront, fadeSeconds) : 1.0f;
        // Drawn in eighths: a text's colour is part of its kept layout, so a
        // fade passes through a few layouts rather than a new one each frame.
        box.opacity = std::round(opacity * 8.0f) / 8.0f;
        if (givesWay) {
            box.opacity = 0.0f;
            r = {};
        }
        if (box.opacity < 1.0f) {
            const size_t end =
                std::min<size_t>(list.panelItems.size(), size_t{panel.firstItem} + panel.itemCount);
            for (size_t k = panel.firstItem; k < end; ++k) {
                UiItem& item = list.panelItems[k];
                if (!ofLabel(box, item)) continue;
                item.color.a *= box.opacity;
                item.outlineColor.a *= box.opacity;
            }
        }
    }
}

void SceneRenderer::CollectWidgets(Transform& t, const Canvas& canvas, bool screen, float unitScale,
                                   Vector2 origin, std::vector<UiItem>& out, DrawList& list) {
    GameObject& go = t.GetGameObject();
    if (!go.ActiveInHierarchy()) return;
    if (const auto* rt = go.GetComponent<RectTransform>()) {
        if (screen && go.GetComponent<LabelFreeArea>()) {
            const Rect area = rt->ScreenRect();
            if (area.width > 0.5f && area.height > 0.5f) freeAreas_.push_back(area);
        }
        const auto* image = go.GetComponent<Image>();
        const auto* text = go.GetComponent<TextGraphic>();
        if ((image && image->IsLive()) || (text && text->IsLive())) {
            WidgetPlacement p = Place(*rt, !screen);
            Rect r = p.rect;
            if (screen) {
                r = rt->ScreenRect();
            } else {
                r.x -= origin.x;
                r.y -= origin.y;
            }
            auto place = [&](UiItem& item) {
                item.x = r.x, item.y = r.y, item.width = r.width, item.height = r.height;
                item.pivotX = rt->pivot.x, item.pivotY = rt->pivot.y;
                item.rotation = p.rotation;
            };
            if (image && image->IsLive()) {
                UiItem& item = out.emplace_back();
                place(item);
                item.kind = UiKind::Quad;
                item.color = image->color;
                item.sprite = renderer_.Sprite(image->sprite);
                if (image->type == ImageType::Filled) {
                    item.fill = image->fillMethod == FillMethod::Horizontal ? QuadFill::Horizontal
                                : image->fillMethod == FillMethod::Vertical ? QuadFill::Vertical
                                                                            : QuadFill::Radial360;
                    item.fillAmount = image->fillAmount;
                    item.fillOrigin = static_cast<uint8_t>(std::clamp(image->fillOrigin, 0, 3));
                    item.fillClockwise = image->fillClockwise;
                }
            }
            if (text && text->IsLive() && !text->text.empty()) {
                UiItem& item = out.emplace_back();
                place(item);
                item.kind = UiKind::Text;
                item.color = text->color;
                item.fontSize = text->fontSize * unitScale * p.scaleY;
                item.tagScale = unitScale * p.scaleY;
                item.anchor = static_cast<TextAnchor>(text->alignment);
                item.bold = text->bold;
                item.richText = text->richText;
                item.wrap = true;
                if (&text->Type() == &AdvancedText::StaticType()) {  // a final class
                    const auto* adv = static_cast<const AdvancedText*>(text);
                    // The widget's outline runs 0..1; the renderer's is a
                    // fraction of the font size up to 0.12.
                    item.outlineWidth = Mathf::Clamp01(adv->outlineWidth) * 0.12f;
                    item.outlineColor = adv->outlineColor;
                }
                // Text in the world lies over whatever scenery is behind it
                // (a white price on a sandy path): a thin dark rim keeps it
                // readable on any ground.
                if (!screen && item.outlineWidth <= 0.0f) {
                    item.outlineWidth = kWorldTextOutline;
                    item.outlineColor = kWorldTextOutlineColor;
                }
                list.SetText(item, text->text);
            }
        }
    }
    for (Transform* child : t.Children()) {
        if (!screen && OwnLabel(child->GetGameObject().GetComponent<Canvas>())) continue;
        CollectWidgets(*child, canvas, screen, unitScale, origin, out, list);
    }
}

}  // namespace engine
