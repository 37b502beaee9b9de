/*
 * Turns a world into a draw list and the list into instance and vertex arrays, counting the draws
 * they would take instead of issuing them. Collect walks the objects, works out poses by climbing
 * the parent chain and fills the list with meshes, figures, panels, widgets, camera and light.
 * Prepare then culls and groups the meshes and expands the interface into quads. Both work on one
 * State, and Prepare reads what the last Collect left, so Collect has to come first. The
 * FrameRenderer supplies meshes, sprites and font and must outlive this object.
 */
#include "render_before.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "animation/AnimatorController.h"
#include "camera/KeepInView.h"
#include "engine/animation/Animator.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Renderer.h"
#include "engine/render/Gui.h"
#include "engine/runtime/GameObject.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "physics/PhysicsSystem.h"
#include "render/FontAtlas.h"
#include "render/MeshLibrary.h"
#include "render/SpriteAtlas.h"
#include "render/TextLayoutCache.h"

namespace bench {

using namespace engine;

namespace {

// World poses up the parent chain, every time (what Transform did).
Vector3 ChainPoint(const Transform& t, Vector3 local) {
    // Scale, then rotation, then translation takes the point into the parent's space, and the
    // recursion repeats that up to the root. A local (1, 0, 0) under scale 2 at (3, 0, 0) becomes
    // (5, 0, 0), and a parent at the origin with scale 0.5 makes it (2.5, 0, 0).
    Vector3 p = t.LocalPosition() + t.LocalRotation() * Vector3::Scale(t.LocalScale(), local);
    return t.Parent() ? ChainPoint(*t.Parent(), p) : p;
}
// Starts from the position in the parent's space, since an object's own rotation and scale do not
// move its origin.
Vector3 ChainPosition(const Transform& t) {
    return t.Parent() ? ChainPoint(*t.Parent(), t.LocalPosition()) : t.LocalPosition();
}
// The parent's rotation stands on the left so that it applies after the local one.
Quaternion ChainRotation(const Transform& t) {
    return t.Parent() ? ChainRotation(*t.Parent()) * t.LocalRotation() : t.LocalRotation();
}
// Scales multiply axis by axis without regard to rotation, so a turned child of an unevenly scaled
// parent gets no shear.
Vector3 ChainScale(const Transform& t) {
    return t.Parent() ? Vector3::Scale(ChainScale(*t.Parent()), t.LocalScale()) : t.LocalScale();
}

// A component by dynamic_cast (what GameObject::GetComponent did).
template <class T>
T* Find(const GameObject& go) {
    // Returns the first match, derived types included, and skips components waiting to be
    // destroyed. Disabled ones are still returned, so callers that care test IsLive themselves.
    for (size_t i = 0; i < go.ComponentCount(); ++i) {
        Component& c = go.ComponentAt(i);
        if (c.IsDestroyPending()) continue;
        if (auto* t = dynamic_cast<T*>(&c)) return t;
    }
    return nullptr;
}
template <class T>
T* FindInParent(const GameObject& go) {
    // The search begins at the object itself, and the nearest match wins.
    for (const Transform* t = &go.GetTransform(); t; t = t->Parent())
        if (T* c = Find<T>(t->GetGameObject())) return c;
    return nullptr;
}

const Material* MaterialAt(const engine::Renderer& r, size_t index) {
    // sharedMaterial takes precedence for index 0, and the list serves the rest. A missing or
    // empty entry gives null, which ApplyMaterial answers with the fallback colour.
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

// Matrices are stored by columns, so the length of column c is the scale along that axis; c = 1
// reads elements 4 to 6.
float ColumnLength(const float m[16], int c) {
    return std::sqrt(m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]);
}

constexpr Color kSkin{0.98f, 0.82f, 0.68f, 1};
constexpr Color kTrousers{0.26f, 0.29f, 0.4f, 1};
constexpr float kWorldTextOutline = 0.06f;
constexpr Color kWorldTextOutlineColor{0.08f, 0.1f, 0.16f, 0.8f};

}  // namespace

struct RendererBefore::State {
    explicit State(FrameRenderer& r) : renderer(r) {}
    FrameRenderer& renderer;
    DrawList list;
    // The rigid motion from a body's simulated pose to the pose it is drawn at. It holds for any
    // world point attached to the body, so children are carried along without poses of their own.
    struct DrawOffset {
        const Transform* body;
        Quaternion rotation;
        Vector3 translation;
        Vector3 Apply(Vector3 p) const { return rotation * p + translation; }
    };
    std::vector<PhysicsSystem::DrawnBody> drawnBodies;
    std::vector<DrawOffset> offsets;
    // The run of list.items that belongs to one renderer. It lets KeepTargetInView fade all parts
    // of a figure together, and it is valid only while the items keep their places.
    struct Owner {
        engine::Renderer* renderer;
        uint32_t first, count;
    };
    std::vector<Owner> owners;
    std::vector<Canvas*> canvases;
    Camera* taggedCamera = nullptr;
    Camera* firstCamera = nullptr;
    KeepInView* keepInView = nullptr;

    // The old frame's CPU side.
    struct Instance {
        float model[16];
        float color[4];
        float emission[4];
    };
    struct ShadowInstance {
        float x, y, z, radius, alpha;
    };
    struct UiVertex {
        float x, y, z, u, v, lx, ly;
        float r, g, b, a;
        float mode, amount, start, direction;
        float outlineR, outlineG, outlineB, outlineA;
    };
    // Scratch space for the counting sort in PrepareWorld, kept as members so that later frames
    // reuse the memory.
    std::vector<uint32_t> order, counts, starts;
    std::vector<float> slotRadius;
    std::vector<Instance> instances;
    std::vector<ShadowInstance> shadows;
    std::vector<UiVertex> ui;
    std::vector<std::pair<float, uint32_t>> labelOrder;
    TextLayoutCache texts;
    int drawCalls = 0;

    // The nearest body at or above the object wins. The cost is the depth of the chain times the
    // number of bodies, paid for each matrix, and the early return spares worlds without bodies.
    const DrawOffset* OffsetFor(const Transform& t) const {
        if (offsets.empty()) return nullptr;
        for (const Transform* x = &t; x; x = x->Parent())
            for (const DrawOffset& o : offsets)
                if (o.body == x) return &o;
        return nullptr;
    }
    void DrawMatrix(const Transform& t, float out[16]) const {
        const DrawOffset* o = OffsetFor(t);
        if (!o) {
            Matrix4::TRS(ChainPosition(t), ChainRotation(t), ChainScale(t), out);
            return;
        }
        // The offset is rigid, so it changes position and rotation but leaves the scale alone.
        Matrix4::TRS(o->Apply(ChainPosition(t)), o->rotation * ChainRotation(t), ChainScale(t), out);
    }

    void CollectObject(GameObject& go) {
        for (size_t i = 0; i < go.ComponentCount(); ++i) {
            Component& c = go.ComponentAt(i);
            if (!c.IsLive()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(&c)) {
                if (!mr->mesh) continue;
                // The owner is recorded before its item is added, so the current size is the
                // item's index. The pickId set below is therefore the owner's index plus one.
                owners.push_back({mr, static_cast<uint32_t>(list.items.size()), 1});
                DrawItem& item = list.items.emplace_back();
                item.pickId = static_cast<uint32_t>(owners.size());
                item.mesh = renderer.Mesh({mr->mesh->shape, mr->mesh->size, mr->mesh->segments});
                DrawMatrix(go.GetTransform(), item.model);
                ApplyMaterial(item, MaterialAt(*mr, 0), Color::White());
                item.castShadow = mr->castShadow;
            } else if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(&c)) {
                CollectFigure(*sk);
            } else if (auto* sr = dynamic_cast<SpriteRenderer*>(&c)) {
                // A sprite becomes a panel with one quad centred on the object: size 2 by 1 starts
                // at (-1, -0.5).
                WorldPanel& panel = list.panels.emplace_back();
                DrawMatrix(go.GetTransform(), panel.matrix);
                panel.firstItem = static_cast<uint32_t>(list.panelItems.size());
                panel.itemCount = 1;
                UiItem& q = list.panelItems.emplace_back();
                q.x = -sr->size.x * 0.5f, q.y = -sr->size.y * 0.5f, q.width = sr->size.x,
                q.height = sr->size.y;
                q.color = sr->color;
                q.sprite = renderer.Sprite(sr->sprite);
            } else if (auto* canvas = dynamic_cast<Canvas*>(&c)) {
                // Only a canvas with no other canvas above it is listed. CollectWidgets walks down
                // from there, so a nested one listed as well would be drawn twice.
                bool above = false;
                for (const Transform* p = go.GetTransform().Parent(); p && !above; p = p->Parent())
                    above = Find<Canvas>(p->GetGameObject()) != nullptr;
                if (!above) canvases.push_back(canvas);
            } else if (auto* cam = dynamic_cast<Camera*>(&c)) {
                // Both the first camera and the first tagged one are remembered, as a tagged
                // camera may turn up later in the walk.
                if (!firstCamera) firstCamera = cam;
                if (!taggedCamera && go.CompareTag("MainCamera")) taggedCamera = cam;
            } else if (auto* keep = dynamic_cast<KeepInView*>(&c)) {
                if (!keepInView) keepInView = keep;
            }
        }
    }

    void CollectFigure(SkinnedMeshRenderer& sk) {
        GameObject& go = sk.GetGameObject();
        const float hgt = sk.height;
        float swing = 0.0f;
        if (const Animator* anim = FindInParent<Animator>(go); anim && anim->IsLive()) {
            const AnimatorController& machine = anim->Controller();
            bool walking = false;
            // With a state machine, any state other than the default counts as walking. Without
            // one, the IsRun and IsStart flags decide.
            if (!machine.states.empty() && machine.defaultState >= 0) {
                const std::string& now = anim->CurrentStateName();
                walking =
                    !now.empty() && now != machine.states[static_cast<size_t>(machine.defaultState)].name;
            } else {
                walking = (anim->HasParameter("IsRun") && anim->GetBool("IsRun")) ||
                          (anim->HasParameter("IsStart") && anim->GetBool("IsStart"));
            }
            if (walking) {
                float pace = anim->HasParameter("RunSpeed") ? anim->GetFloat("RunSpeed")
                             : anim->HasParameter("Speed")  ? anim->GetFloat("Speed")
                                                            : 1.0f;
                // A pace of 1 on an animator at speed 1 gives 9 radians per second. The clamp
                // keeps extreme paces believable: a pace of 10 would give a factor of 4.6 and is
                // held at 2.5.
                float cadence = 9.0f * anim->Speed() * Mathf::Clamp(0.6f + 0.4f * pace, 0.3f, 2.5f);
                // The slot number shifts the phase so that figures in a crowd do not swing in
                // step.
                float phase = static_cast<float>(go.GetWorld().GetTime().time) * cadence +
                              static_cast<float>(go.SlotIndex() % 17) * 0.37f;
                swing = std::sin(phase) * 32.0f;
            }
        }
        float base[16];
        DrawMatrix(go.GetTransform(), base);
        // The count starts at 0 and grows with each part, so that the owner spans the whole
        // figure.
        owners.push_back({&sk, static_cast<uint32_t>(list.items.size()), 0});
        const MeshHandle limb = renderer.Mesh({MeshShape::Capsule, {1, 1, 1}, 8});
        const MeshHandle body = renderer.Mesh({MeshShape::Capsule, {1, 1.4f, 1}, 10});
        const MeshHandle head = renderer.Mesh({MeshShape::Sphere, {1, 1, 1}, 10});
        struct Part {
            MeshHandle mesh;
            Vector3 position, scale;
            float pivotY, swing;
            size_t material;
            Color fallback;
            bool shadow;
        };
        // Positions and sizes are fractions of the figure's height. The legs swing against each
        // other, and each arm swings against the leg on its side at 80 percent. The material index
        // is 0 for body and arms, 1 for the head and 2 for the legs.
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
            // A swinging limb turns about its joint, not its middle, so the centre has to move. A
            // leg centred at 0.2 with its pivot at 0.4 and turned 32 degrees ends at y = 0.23, z =
            // -0.106.
            Vector3 centre = p.swing != 0.0f ? pivot + turn * (p.position - pivot) : p.position;
            float local[16];
            Matrix4::TRS(centre * hgt, turn, p.scale * hgt, local);
            Matrix4::Multiply(base, local, item.model);
            ApplyMaterial(item, MaterialAt(sk, p.material), p.fallback);
            // Only the body part carries the shadow flag, so a figure gets one shadow instead of
            // six.
            item.castShadow = p.shadow && sk.castShadow;
            item.pickId = static_cast<uint32_t>(owners.size());
            ++owners.back().count;
        }
    }

    // What hides the target: tested as before; the opacity is read, not
    // changed (the world's renderer owns it).
    void KeepTargetInView() {
        const KeepInView* rule = keepInView;
        const Transform* target = rule ? rule->target.Get() : nullptr;
        // Without a camera there is no eye to test from, so nothing can be in the way.
        const bool active =
            target && target->GetGameObject().ActiveInHierarchy() && (taggedCamera || firstCamera);
        Vector3 point;
        if (active) {
            // targetOffset is in the target's own space. The point is then moved to the drawn
            // pose, because the item matrices it is tested against hold drawn poses too.
            point = ChainPoint(*target, rule->targetOffset);
            if (const DrawOffset* o = OffsetFor(*target)) point = o->Apply(point);
        }
        const Vector3 eye = list.camera.position;
        for (const Owner& owner : owners) {
            engine::Renderer& r = *owner.renderer;
            bool inTheWay = false;
            // One blocking part is enough to fade the whole owner, so the search stops at the
            // first.
            for (uint32_t k = owner.first; active && k < owner.first + owner.count && !inTheWay; ++k) {
                const DrawItem& it = list.items[k];
                if (!renderer.Meshes().Valid(it.mesh)) continue;
                inTheWay = KeepInView::Blocks(it.model, renderer.Meshes().At(it.mesh).halfExtents, eye, point,
                                              rule->radius);
            }
            // The target's own renderers do not count as hiding it. Target cannot be null here,
            // since inTheWay becomes true only when the rule is active.
            if (inTheWay && r.GetTransform().IsChildOf(*target)) inTheWay = false;
            // A renderer that has moved out of the way may still be fading back, so one with
            // opacity below 1 is applied as well.
            if (!inTheWay && r.drawnOpacity >= 1.0f) continue;
            for (uint32_t k = owner.first; k < owner.first + owner.count; ++k)
                list.items[k].color.a *= r.drawnOpacity;
        }
    }

    void CollectCanvas(Canvas& canvas, const Quaternion& cameraRotation) {
        Transform& root = canvas.GetTransform();
        if (canvas.renderMode == CanvasRenderMode::ScreenSpace) {
            CollectWidgets(root, true, canvas.ScaleFactor(), {}, list.ui);
            return;
        }
        WorldPanel& panel = list.panels.emplace_back();
        const DrawOffset* offset = OffsetFor(root);
        Quaternion rotation = canvas.faceCamera ? cameraRotation : ChainRotation(root);
        // The camera's rotation already includes its own offset, so a canvas that faces the camera
        // must not be turned again by the canvas's offset.
        if (offset && !canvas.faceCamera) rotation = offset->rotation * rotation;
        Vector3 position = offset ? offset->Apply(ChainPosition(root)) : ChainPosition(root);
        Matrix4::TRS(position, rotation, ChainScale(root) * canvas.worldScale, panel.matrix);
        panel.firstItem = static_cast<uint32_t>(list.panelItems.size());
        Vector2 origin;
        // Widget rectangles include the canvas's own anchored position. It is subtracted later
        // because the panel matrix already places the canvas.
        if (const auto* rt = Find<RectTransform>(canvas.GetGameObject())) origin = rt->AnchoredPosition();
        size_t panelIndex = list.panels.size() - 1;
        CollectWidgets(root, false, 1.0f, origin, list.panelItems);
        // The number of items is known only once the walk has appended them.
        list.panels[panelIndex].itemCount =
            static_cast<uint32_t>(list.panelItems.size()) - list.panels[panelIndex].firstItem;
    }

    void CollectWidgets(Transform& t, bool screen, float unitScale, Vector2 origin,
                        std::vector<UiItem>& out) {
        GameObject& go = t.GetGameObject();
        // An inactive object ends the walk for everything below it.
        if (!go.ActiveInHierarchy()) return;
        if (const auto* rt = Find<RectTransform>(go)) {
            const auto* image = Find<Image>(go);
            const auto* text = Find<TextGraphic>(go);
            if ((image && image->IsLive()) || (text && text->IsLive())) {
                Rect r = rt->ScaledCanvasRect();
                float sy = 1.0f;
                Quaternion q = Quaternion::Identity();
                // Scale and rotation are gathered up to, but not including, the nearest canvas,
                // whose own pose is applied through the panel matrix or the screen scale.
                for (const Transform* p = &rt->GetTransform(); p; p = p->Parent()) {
                    if (Find<Canvas>(p->GetGameObject())) break;
                    sy *= p->LocalScale().y;
                    q = p->LocalRotation() * q;
                }
                float z = q.EulerAngles().z;
                // Brings the angle into the range -180 to 180, so 350 degrees becomes -10.
                const float rotation = z > 180.0f ? z - 360.0f : z;
                if (screen) {
                    r = rt->ScreenRect();
                } else {
                    r.x -= origin.x;
                    r.y -= origin.y;
                }
                auto place = [&](UiItem& item) {
                    item.x = r.x, item.y = r.y, item.width = r.width, item.height = r.height;
                    item.pivotX = rt->pivot.x, item.pivotY = rt->pivot.y;
                    item.rotation = rotation;
                };
                // The image goes in before the text of the same object, and parents before
                // children. List order is drawing order, so text lies over its background.
                if (image && image->IsLive()) {
                    UiItem& item = out.emplace_back();
                    place(item);
                    item.kind = UiKind::Quad;
                    item.color = image->color;
                    item.sprite = renderer.Sprite(image->sprite);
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
                    // Font size follows the canvas scale and the widget's vertical scale: 20 on a
                    // canvas at 1.5 with a widget scale of 2 gives 60.
                    item.fontSize = text->fontSize * unitScale * sy;
                    item.tagScale = unitScale * sy;
                    item.anchor = static_cast<TextAnchor>(text->alignment);
                    item.bold = text->bold;
                    item.richText = text->richText;
                    item.wrap = true;
                    if (const auto* adv = dynamic_cast<const AdvancedText*>(text)) {
                        // The setting from 0 to 1 maps onto 0 to 0.12, the most that AddText
                        // accepts; 0.5 becomes 0.06.
                        item.outlineWidth = Mathf::Clamp01(adv->outlineWidth) * 0.12f;
                        item.outlineColor = adv->outlineColor;
                    }
                    // World text has no fixed background behind it, so text without an outline of
                    // its own gets a dark one to stay readable.
                    if (!screen && item.outlineWidth <= 0.0f) {
                        item.outlineWidth = kWorldTextOutline;
                        item.outlineColor = kWorldTextOutlineColor;
                    }
                    list.SetText(item, text->text);
                }
            }
        }
        for (Transform* child : t.Children()) CollectWidgets(*child, screen, unitScale, origin, out);
    }

    void Collect(World& world, int width, int height) {
        list.Clear();
        canvases.clear();
        offsets.clear();
        if (const PhysicsSystem* physics = world.GetSystem<PhysicsSystem>()) {
            physics->DrawPoses(world.FixedStepFraction(), drawnBodies);
            for (const PhysicsSystem::DrawnBody& b : drawnBodies) {
                // q turns the simulated rotation into the drawn one, and the translation is chosen
                // so that the simulated position lands on the drawn position. Without rotation, a
                // body at (2, 0, 0) drawn at (1.9, 0, 0) gives (-0.1, 0, 0), and a child at (2, 1,
                // 0) moves to (1.9, 1, 0). The offsets must be ready before the walk below, which
                // builds matrices from them.
                Quaternion q = b.drawn.rotation * b.simulated.rotation.Inverse();
                offsets.push_back({b.transform, q, b.drawn.position - q * b.simulated.position});
            }
        }
        taggedCamera = firstCamera = nullptr;
        keepInView = nullptr;
        owners.clear();
        const std::function<void(GameObject&)> visit = [this](GameObject& go) {
            if (!go.ActiveInHierarchy() || go.IsDestroyPending()) return;
            CollectObject(go);
        };
        world.ForEachObject(visit);
        Camera* camera = taggedCamera ? taggedCamera : firstCamera;
        Quaternion cameraRotation = Quaternion::Identity();
        if (camera) {
            const Transform& t = camera->GetTransform();
            cameraRotation = ChainRotation(t);
            list.camera.position = ChainPosition(t);
            if (const DrawOffset* o = OffsetFor(t)) {
                list.camera.position = o->Apply(ChainPosition(t));
                cameraRotation = o->rotation * cameraRotation;
            }
            list.camera.rotation = cameraRotation;
            list.camera.fieldOfView = camera->fieldOfView;
            list.camera.nearClip = camera->nearClipPlane;
            list.camera.farClip = camera->farClipPlane;
            list.camera.background = camera->backgroundColor;
            // A window of zero height counts as 1 to avoid dividing by zero.
            list.camera.aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
        }
        list.light = DirectionalLight{};
        Light* light = nullptr;
        // The walk cannot stop early, so once a light is found the remaining visits fall through
        // the first test.
        world.ForEachObject([&](GameObject& go) {
            if (!light && go.ActiveInHierarchy() && !go.IsDestroyPending()) light = Find<Light>(go);
        });
        if (light) {
            list.light.direction = ChainRotation(light->GetTransform()) * Vector3::Forward();
            list.light.color = light->color;
            list.light.intensity = light->intensity;
            list.light.ambient = light->ambient;
        }
        if (!camera) {
            // Items and owners are cleared together because owners index into items. Screen
            // canvases and labels need no camera and are still collected below.
            list.items.clear();
            list.panels.clear();
            list.panelItems.clear();
            owners.clear();
        }
        KeepTargetInView();
        // World canvases come before screen ones, and screen ones go by sorting order. World
        // canvases compare as equal and keep the order of the walk.
        auto before = [](const Canvas* a, const Canvas* b) {
            bool aScreen = a->renderMode == CanvasRenderMode::ScreenSpace;
            bool bScreen = b->renderMode == CanvasRenderMode::ScreenSpace;
            if (aScreen != bScreen) return !aScreen;
            return aScreen && a->sortingOrder < b->sortingOrder;
        };
        // An insertion sort that swaps only on a strict "before", so canvases of equal order stay
        // in walk order.
        for (size_t i = 1; i < canvases.size(); ++i)
            for (size_t j = i; j > 0 && before(canvases[j], canvases[j - 1]); --j)
                std::swap(canvases[j], canvases[j - 1]);
        for (Canvas* c : canvases) {
            if (c->renderMode == CanvasRenderMode::WorldSpace && !camera) continue;
            CollectCanvas(*c, cameraRotation);
        }
        for (const GuiLabel& g : Gui::Labels()) {
            // Label rectangles measure y from the top and the interface from the bottom: at height
            // 1080, a label at y 10 with height 40 starts at 1030.
            UiItem& item = list.AddText(
                Gui::TextOf(g), g.rect.x, static_cast<float>(height) - g.rect.y - g.rect.height, g.rect.width,
                g.rect.height, g.style.fontSize, g.style.textColor, g.style.alignment);
            item.bold = g.style.bold;
            item.wrap = true;
        }
    }

    // ---- the old frame's CPU side -----------------------------------------

    void PrepareWorld(const float viewProj[16]) {
        float planes[6][4];
        for (int i = 0; i < 3; ++i)
            for (int sgn = 0; sgn < 2; ++sgn) {
                float* p = planes[i * 2 + sgn];
                float s = sgn ? -1.0f : 1.0f;
                // Each plane is the matrix's fourth row plus or minus one of the first three,
                // which restates -w <= x <= w and its y and z counterparts in world space.
                // Dividing by the normal's length turns the result into a distance that can be
                // compared with a radius.
                for (int k = 0; k < 4; ++k) p[k] = viewProj[k * 4 + 3] + s * viewProj[k * 4 + i];
                float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
                for (int k = 0; k < 4; ++k) p[k] /= len > 0 ? len : 1.0f;
            }
        // Rejects a sphere only when it lies wholly behind one plane. One just outside a corner of
        // the view may pass, which costs a draw but loses nothing visible.
        auto visible = [&](float x, float y, float z, float r) {
            for (const auto& p : planes)
                if (p[0] * x + p[1] * y + p[2] * z + p[3] < -r) return false;
            return true;
        };
        const MeshLibrary& meshes = renderer.Meshes();
        const size_t meshSlots = meshes.Count() + 1;
        // Slots are mesh handles, see-through ones shifted up by meshSlots. With 4 meshes there
        // are 5 slots per half: mesh 3 uses slot 3 when opaque and 8 when see-through. The extra
        // last entry lets the last slot find its end in starts[slot + 1].
        counts.assign(meshSlots * 2 + 1, 0);
        slotRadius.assign(meshSlots * 2 + 1, 0.0f);
        order.clear();
        shadows.clear();
        for (uint32_t i = 0; i < list.items.size(); ++i) {
            const DrawItem& it = list.items[i];
            if (!meshes.Valid(it.mesh)) continue;
            const MeshLibrary::GpuMesh& mesh = meshes.At(it.mesh);
            const float* m = it.model;
            // The largest axis scale is used so that the sphere still encloses an unevenly
            // stretched mesh.
            float scale = std::max({ColumnLength(m, 0), ColumnLength(m, 1), ColumnLength(m, 2)});
            if (!visible(m[12], m[13], m[14], mesh.boundingRadius * scale)) continue;
            order.push_back(i);
            const size_t slot = (it.color.a < 0.999f ? meshSlots : 0) + it.mesh;
            ++counts[slot];
            slotRadius[slot] = std::max(slotRadius[slot], mesh.boundingRadius * scale);
            if (it.castShadow) {
                const Vector3& h = mesh.halfExtents;
                // Absolute matrix entries times the half extents give the half size of the turned
                // mesh's box along world X, and below along Z.
                const float extentX = std::fabs(m[0]) * h.x + std::fabs(m[4]) * h.y + std::fabs(m[8]) * h.z;
                const float extentZ = std::fabs(m[2]) * h.x + std::fabs(m[6]) * h.y + std::fabs(m[10]) * h.z;
                const float longSide = std::max(extentX, extentZ), shortSide = std::min(extentX, extentZ);
                // A round shadow would not suit long thin things such as a fence: 5 by 1 gets
                // none. The item is already counted for drawing, so this skips the shadow alone,
                // along with anything added after it in the loop.
                if (longSide > 4.0f * shortSide && longSide > 0.5f) continue;
                // The smaller of the scaled mesh radius and the mean half size, widened for a soft
                // edge: half sizes of 1 and 0.6 with a mesh radius of 1 give 0.8 * 1.5 + 0.1 =
                // 1.3.
                float radius =
                    std::min(mesh.horizontalRadius * std::max(ColumnLength(m, 0), ColumnLength(m, 2)),
                             0.5f * (longSide + shortSide)) *
                        1.5f +
                    0.1f;
                float above = m[13] - list.groundHeight;
                // The shadow weakens with height and is gone at four radii plus 3: for radius 1
                // that is 7 units, and at 3.5 it has half its strength. The small lift below keeps
                // it from flickering against the ground.
                float fade = Mathf::Clamp01(1.0f - above / (radius * 4.0f + 3.0f));
                if (fade > 0.0f && radius > 0.0f)
                    shadows.push_back(
                        {m[12], list.groundHeight + 0.02f, m[14], radius, list.shadowOpacity * fade});
            }
        }
        starts.assign(counts.size(), 0);
        // Running sums turn the counts into each slot's first place: counts of 0, 2, 0, 3 give
        // starts of 0, 0, 2, 2.
        for (size_t k = 1; k < counts.size(); ++k) starts[k] = starts[k - 1] + counts[k - 1];
        instances.resize(order.size());
        // The counts are no longer needed and serve as write positions from here on; starts stays
        // intact for counting the draws.
        std::vector<uint32_t>& cursor = counts;
        for (size_t k = 0; k < cursor.size(); ++k) cursor[k] = starts[k];
        for (uint32_t i : order) {
            const DrawItem& it = list.items[i];
            // The slot must be worked out exactly as in the first pass, or instances would run
            // into a neighbour's range. Within a slot, items keep their list order.
            Instance& inst = instances[cursor[(it.color.a < 0.999f ? meshSlots : 0) + it.mesh]++];
            std::memcpy(inst.model, it.model, sizeof inst.model);
            inst.color[0] = it.color.r, inst.color[1] = it.color.g, inst.color[2] = it.color.b;
            inst.color[3] = it.color.a;
            inst.emission[0] = it.emission.r, inst.emission[1] = it.emission.g,
            inst.emission[2] = it.emission.b;
            inst.emission[3] = it.unlit;
        }
        // One draw per (see-through, mesh) slot in use, and the shadows'.
        for (size_t slot = 0; slot + 1 < starts.size(); ++slot)
            if (slot % meshSlots != 0 && starts[slot + 1] > starts[slot]) ++drawCalls;
        if (!shadows.empty()) ++drawCalls;
    }

    void AddQuad(const UiItem& q) {
        // Corners as fractions of the quad, cut back by the fill: a horizontal fill of 0.25 covers
        // 0 to 0.25 from origin 0, and 0.75 to 1 from any other.
        float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
        float amount = Mathf::Clamp01(q.fillAmount);
        if (q.fill == QuadFill::Horizontal) {
            if (q.fillOrigin == 0)
                x1 = amount;
            else
                x0 = 1 - amount;
        } else if (q.fill == QuadFill::Vertical) {
            if (q.fillOrigin == 0)
                y1 = amount;
            else
                y0 = 1 - amount;
        }
        // An empty fill adds no vertices at all. Otherwise four are always added, which lets Runs
        // and the counts divide by 4.
        if (x1 <= x0 || y1 <= y0 || (q.fill == QuadFill::Radial360 && amount <= 0)) return;
        const AtlasRect& r = renderer.Sprites().Rect(q.sprite);
        // Mode 0 is a plain quad, 1 is text and 2 a partial radial fill. A full circle is drawn as
        // a plain quad, so it can share a run with its neighbours.
        float mode = q.fill == QuadFill::Radial360 && amount < 1 ? 2.0f : 0.0f;
        // Starting angles for origins 0 to 3: down, right, up and left. The mask below keeps any
        // other value inside the table.
        static const float kStart[4] = {-Mathf::kPi * 0.5f, 0.0f, Mathf::kPi * 0.5f, Mathf::kPi};
        float start = kStart[q.fillOrigin & 3];
        float direction = q.fillClockwise ? 1.0f : -1.0f;
        float px = q.x + q.width * q.pivotX, py = q.y + q.height * q.pivotY;
        float c = std::cos(q.rotation * Mathf::kDeg2Rad), s = std::sin(q.rotation * Mathf::kDeg2Rad);
        const float fx[4] = {x0, x1, x1, x0}, fy[4] = {y0, y0, y1, y1};
        for (int k = 0; k < 4; ++k) {
            float lx = (fx[k] - q.pivotX) * q.width, ly = (fy[k] - q.pivotY) * q.height;
            UiVertex v;
            v.x = px + lx * c - ly * s;
            v.y = py + lx * s + ly * c;
            v.z = 0;
            v.u = r.u0 + (r.u1 - r.u0) * fx[k];
            // The interface's y grows upward and the atlas's v downward, so the bottom edge takes
            // v1.
            v.v = r.v1 + (r.v0 - r.v1) * fy[k];
            v.lx = fx[k], v.ly = fy[k];
            v.r = q.color.r, v.g = q.color.g, v.b = q.color.b, v.a = q.color.a;
            v.mode = mode, v.amount = amount, v.start = start, v.direction = direction;
            v.outlineR = v.outlineG = v.outlineB = v.outlineA = 0;
            ui.push_back(v);
        }
    }

    void AddText(const UiItem& item) {
        std::span<const GlyphQuad> glyphs =
            texts.Get(renderer.Font(), list.TextOf(item.textOffset, item.textLength), TextStyle::Of(item),
                      item.width, item.height);
        const float outline =
            std::clamp(item.outlineWidth, 0.0f, 0.12f) * FontAtlas::kBakeSize * 32.0f / 255.0f;
        const Color& outlineColor = item.outlineColor;
        float px = item.x + item.width * item.pivotX, py = item.y + item.height * item.pivotY;
        float c = std::cos(item.rotation * Mathf::kDeg2Rad), s = std::sin(item.rotation * Mathf::kDeg2Rad);
        for (const GlyphQuad& q : glyphs) {
            // Glyphs come laid out relative to the item's box, so its corner is added before they
            // turn about the pivot.
            const float x0 = q.x0 + item.x, x1 = q.x1 + item.x, y0 = q.y0 + item.y, y1 = q.y1 + item.y;
            const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
            const float us[4] = {q.u0, q.u1, q.u1, q.u0}, vs[4] = {q.v1, q.v1, q.v0, q.v0};
            for (int k = 0; k < 4; ++k) {
                float lx = xs[k] - px, ly = ys[k] - py;
                UiVertex v;
                v.x = px + lx * c - ly * s;
                v.y = py + lx * s + ly * c;
                v.z = 0;
                v.u = us[k], v.v = vs[k];
                v.lx = v.ly = 0;
                v.r = q.color.r, v.g = q.color.g, v.b = q.color.b, v.a = q.color.a;
                v.mode = 1, v.amount = outline, v.start = 0, v.direction = 1;
                v.outlineR = outlineColor.r, v.outlineG = outlineColor.g, v.outlineB = outlineColor.b;
                // The outline takes on the glyph's opacity, so both fade together.
                v.outlineA = outlineColor.a * q.color.a;
                ui.push_back(v);
            }
        }
    }

    void Add(const UiItem& item) {
        if (item.kind == UiKind::Quad)
            AddQuad(item);
        else
            AddText(item);
    }

    // Runs of consecutive quads of one shader, one draw each.
    int Runs(size_t first, size_t end) const {
        // Compares the first vertex of each quad with that of the one before: modes 0, 0, 1, 1, 0
        // make three runs, and an empty range makes none. Adding 0.5 rounds the stored float to
        // its whole mode.
        int runs = 0;
        for (size_t q = first; q < end; ++q)
            if (q == first ||
                static_cast<int>(ui[q * 4].mode + 0.5f) != static_cast<int>(ui[(q - 1) * 4].mode + 0.5f))
                ++runs;
        return runs;
    }

    void PrepareInterface(const float viewProj[16], int width, int height) {
        ui.clear();
        for (const WorldPanel& panel : list.panels) {
            size_t first = ui.size();
            // The sum is made in size_t so that it cannot wrap at 32 bits, and it is limited to
            // the items that exist.
            size_t end = std::min<size_t>(list.panelItems.size(), size_t{panel.firstItem} + panel.itemCount);
            for (size_t i = panel.firstItem; i < end; ++i) Add(list.panelItems[i]);
            const float* m = panel.matrix;
            for (size_t k = first; k < ui.size(); ++k) {
                UiVertex& v = ui[k];
                // Both coordinates are copied first because each output needs the untransformed
                // pair. The matrix's third column is left out since panel vertices lie at z = 0.
                float x = v.x, y = v.y;
                v.x = m[0] * x + m[4] * y + m[12];
                v.y = m[1] * x + m[5] * y + m[13];
                v.z = m[2] * x + m[6] * y + m[14];
            }
        }
        const size_t worldQuads = ui.size() / 4;
        labelOrder.clear();
        for (uint32_t i = 0; i < list.labels.size(); ++i) {
            const Vector3& p = list.labels[i].position;
            float w = viewProj[3] * p.x + viewProj[7] * p.y + viewProj[11] * p.z + viewProj[15];
            // w is the depth in front of the camera. Dropping labels at or before the near plane
            // also drops those behind the eye, whose division by w would mirror them onto the
            // screen.
            if (w > list.camera.nearClip) labelOrder.emplace_back(w, i);
        }
        // Farthest first, so nearer labels are drawn over them.
        std::sort(labelOrder.begin(), labelOrder.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        float focal = 1.0f / std::tan(list.camera.fieldOfView * 0.5f * Mathf::kDeg2Rad);
        for (const auto& [w, i] : labelOrder) {
            const WorldLabel& l = list.labels[i];
            const Vector3& p = l.position;
            float cx = viewProj[0] * p.x + viewProj[4] * p.y + viewProj[8] * p.z + viewProj[12];
            float cy = viewProj[1] * p.x + viewProj[5] * p.y + viewProj[9] * p.z + viewProj[13];
            // World height becomes pixels by perspective: 0.5 units at a depth of 10, with a 60
            // degree view and 1080 pixels, gives about 47. Text under 2 pixels is skipped as
            // unreadable.
            float sizePx = l.height * focal / w * 0.5f * static_cast<float>(height);
            if (sizePx < 2.0f) continue;
            UiItem item;
            item.kind = UiKind::Text;
            item.x = (cx / w * 0.5f + 0.5f) * static_cast<float>(width);
            item.y = (cy / w * 0.5f + 0.5f) * static_cast<float>(height);
            item.width = item.height = 0;
            item.fontSize = sizePx;
            item.tagScale = sizePx / 36.0f;
            item.bold = l.bold;
            item.color = l.color;
            item.textOffset = l.textOffset;
            item.textLength = l.textLength;
            item.outlineWidth = l.outlineWidth;
            item.outlineColor = l.outlineColor;
            Add(item);
        }
        for (const UiItem& item : list.ui) Add(item);
        const size_t quads = ui.size() / 4;
        // World and screen quads are counted apart, so a run does not continue across the boundary
        // between them.
        drawCalls += Runs(0, worldQuads) + Runs(worldQuads, quads);
    }

    void Prepare(int width, int height) {
        // Both steps below add to the count, so it has to start from zero each frame.
        drawCalls = 0;
        texts.BeginFrame();
        float view[16], proj[16], viewProj[16];
        const CameraView& cam = list.camera;
        // The aspect stored by Collect is used when there is one; the window's size stands in
        // otherwise.
        const float aspect =
            cam.aspect > 0 ? cam.aspect : static_cast<float>(width) / static_cast<float>(std::max(1, height));
        Matrix4::View(cam.position, cam.rotation, view);
        Matrix4::Perspective(cam.fieldOfView, aspect, cam.nearClip, cam.farClip, proj);
        Matrix4::Multiply(proj, view, viewProj);
        PrepareWorld(viewProj);
        PrepareInterface(viewProj, width, height);
    }
};

RendererBefore::RendererBefore(FrameRenderer& renderer) : state_(std::make_unique<State>(renderer)) {}
// Defined here, where State is complete, because unique_ptr needs the whole type to delete it.
RendererBefore::~RendererBefore() = default;

void RendererBefore::Collect(World& world, int width, int height) {
    state_->Collect(world, width, height);
}
void RendererBefore::Prepare(int width, int height) {
    state_->Prepare(width, height);
}
// The count from the latest Prepare, and 0 before the first.
int RendererBefore::DrawCalls() const {
    return state_->drawCalls;
}

}  // namespace bench
