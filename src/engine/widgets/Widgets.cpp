// Registration and layout of the interface widgets.
#include <algorithm>
#include <cmath>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

namespace engine {

// Registers the interface widgets with their fields, lays their rectangles out, and turns clicks
// into named operations. Layout runs from anchors to a rectangle in canvas units, then applies the
// scales of the parents, then the canvas scale factor to reach screen pixels. Hit testing uses
// those pixel rectangles: it walks each root screen canvas in drawing order, keeps the last widget
// under the point, and climbs from there to the button that owns it. A clicked button resolves its
// bindings by object path, component type and method name.
PARK_REGISTER_COMPONENT(Graphic);
PARK_REGISTER_COMPONENT(Canvas);
PARK_REGISTER_COMPONENT(LabelFreeArea);
PARK_REGISTER_COMPONENT(RectTransform);
PARK_REGISTER_COMPONENT(Image);
PARK_REGISTER_COMPONENT(SpriteRenderer);
PARK_REGISTER_COMPONENT(TextGraphic);
PARK_REGISTER_COMPONENT(Text);
PARK_REGISTER_COMPONENT(AdvancedText);
PARK_REGISTER_COMPONENT(Button);

void Graphic::RegisterFields(TypeBuilder<Graphic>& t) {
    PARK_FIELD(t, color);
    PARK_FIELD(t, raycastTarget);
}

void Canvas::RegisterFields(TypeBuilder<Canvas>& t) {
    PARK_FIELD(t, renderMode).Names({"ScreenSpace", "WorldSpace"});
    PARK_FIELD(t, referenceResolution);
    PARK_FIELD(t, matchWidthOrHeight).Range(0.0, 1.0);
    PARK_FIELD(t, sortingOrder);
    PARK_FIELD(t, worldScale).Range(1e-6, 1e3);
    PARK_FIELD(t, faceCamera);
    PARK_FIELD(t, label).Names({"None", "Anchored", "Floating"});
}

// Blends the width and height ratios in log space, so doubling one and halving the other cancel
// out. With ratios 2 and 0.5 and a match of 0.5, the logs 1 and -1 average to 0 and the factor is
// 1, where a plain average would give 1.25. A match of 0 follows the width alone, 1 the height
// alone.
float Canvas::ScaleFactor() const {
    if (renderMode == CanvasRenderMode::WorldSpace) return 1.0f;
    // The floor of 1 keeps a zero or negative reference size from dividing by zero or reaching the
    // logarithm as a negative.
    float sw = static_cast<float>(Screen::Width()) / std::max(1.0f, referenceResolution.x);
    float sh = static_cast<float>(Screen::Height()) / std::max(1.0f, referenceResolution.y);
    float logW = Mathf::Log2(sw), logH = Mathf::Log2(sh);
    return Mathf::Exp2(logW + (logH - logW) * matchWidthOrHeight);
}

void RectTransform::RegisterFields(TypeBuilder<RectTransform>& t) {
    PARK_FIELD(t, anchorMin);
    PARK_FIELD(t, anchorMax);
    PARK_FIELD(t, pivot);
    PARK_FIELD(t, sizeDelta);
}

Vector2 RectTransform::AnchoredPosition() const {
    Vector3 p = GetTransform().LocalPosition();
    return {p.x, p.y};
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
    Vector3 l = GetTransform().LocalPosition();
    // Depth is carried over, since an anchored position has only x and y.
    GetTransform().SetLocalPosition({p.x, p.y, l.z});
}

Canvas* RectTransform::RootCanvas() const {
    Canvas* found = nullptr;
    // The walk goes on past the first canvas found, so the topmost one wins over nested ones. It
    // starts at the object itself and gives null when there is no canvas.
    for (Transform* t = &GetTransform(); t; t = t->Parent())
        if (Canvas* c = t->GetGameObject().GetComponent<Canvas>()) found = c;
    return found;
}

// Unscaled layout rectangle in canvas units, found by recursing up through the parents'
// rectangles. Along x, with a parent from 0 to 800, both anchors and the pivot at 0.5, sizeDelta
// 100 and position 20, the reference point is 400, the pivot lands on 420 and the rectangle spans
// 370 to 470.
Rect RectTransform::CanvasRect() const {
    // The parent's rectangle: another RectTransform, or the canvas itself.
    Rect parentRect;
    Transform* parent = GetTransform().Parent();
    const RectTransform* parentRt = parent ? parent->GetGameObject().GetComponent<RectTransform>() : nullptr;
    const Canvas* ownCanvas = GetGameObject().GetComponent<Canvas>();
    // A screen canvas ends the recursion: it ignores its own anchors and covers the screen,
    // divided by the scale factor that ScreenRect multiplies back in. A world space canvas goes
    // through the anchor maths below.
    if (ownCanvas && ownCanvas->renderMode == CanvasRenderMode::ScreenSpace) {
        float s = ownCanvas->ScaleFactor();
        return {0, 0, static_cast<float>(Screen::Width()) / s, static_cast<float>(Screen::Height()) / s};
    }
    if (parentRt) parentRect = parentRt->CanvasRect();
    Vector2 aMin{parentRect.x + parentRect.width * anchorMin.x,
                 parentRect.y + parentRect.height * anchorMin.y};
    Vector2 aMax{parentRect.x + parentRect.width * anchorMax.x,
                 parentRect.y + parentRect.height * anchorMax.y};
    // Anchors that coincide make sizeDelta the whole size; anchors set apart stretch with the
    // parent. Anchors 0 and 1 on an 800 wide parent with sizeDelta -20 give 780.
    Vector2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
    // Anchor reference point: where the pivot would sit with a zero position.
    Vector2 ref{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
    Vector2 pivotPos = ref + AnchoredPosition();
    return {pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y, size.x, size.y};
}

// Applies local scales from the inside out. Each ancestor scales the size and also moves the pivot
// away from or towards its own pivot: with the ancestor's pivot at 100, ours at 140 and a scale of
// 2, ours moves to 180.
Rect RectTransform::ScaledCanvasRect() const {
    Rect r = CanvasRect();
    Vector2 pv{r.x + r.width * pivot.x, r.y + r.height * pivot.y};
    Vector2 size{r.width, r.height};
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        // Stops before the canvas object's own scale is applied; ScreenRect brings in the canvas
        // scale factor instead.
        if (t->GetGameObject().GetComponent<Canvas>()) break;
        Vector3 s = t->LocalScale();
        size = {size.x * s.x, size.y * s.y};
        if (t == &GetTransform()) continue;  // its own scale keeps its pivot in place
        const auto* rt = t->GetGameObject().GetComponent<RectTransform>();
        // An ancestor without a RectTransform has no pivot to scale about, so it changes the size
        // only.
        if (!rt) continue;
        Rect pr = rt->CanvasRect();
        Vector2 ppv{pr.x + pr.width * rt->pivot.x, pr.y + pr.height * rt->pivot.y};
        pv = {ppv.x + (pv.x - ppv.x) * s.x, ppv.y + (pv.y - ppv.y) * s.y};
    }
    return {pv.x - size.x * pivot.x, pv.y - size.y * pivot.y, size.x, size.y};
}

Rect RectTransform::ScreenRect() const {
    Rect r = ScaledCanvasRect();
    Canvas* canvas = RootCanvas();
    float s = canvas ? canvas->ScaleFactor() : 1.0f;
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

void Image::RegisterFields(TypeBuilder<Image>& t) {
    PARK_FIELD(t, sprite);
    PARK_FIELD(t, type).Names({"Simple", "Filled"});
    PARK_FIELD(t, fillMethod).Names({"Horizontal", "Vertical", "", "", "Radial360"});
    PARK_FIELD(t, fillOrigin).Range(0, 3);
    PARK_FIELD(t, fillClockwise);
    PARK_FIELD(t, fillAmount).Range(0.0, 1.0);
}

void SpriteRenderer::RegisterFields(TypeBuilder<SpriteRenderer>& t) {
    PARK_FIELD(t, sprite);
    PARK_FIELD(t, size);
}

void TextGraphic::RegisterFields(TypeBuilder<TextGraphic>& t) {
    PARK_FIELD(t, text);
    PARK_FIELD(t, fontSize).Range(1.0, 1000.0);
    PARK_FIELD(t, alignment)
        .Names({"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight",
                "LowerLeft", "LowerCenter", "LowerRight"});
    PARK_FIELD(t, bold);
    PARK_FIELD(t, richText);
    PARK_FIELD(t, font);
}

void AdvancedText::RegisterFields(TypeBuilder<AdvancedText>& t) {
    PARK_FIELD(t, outlineWidth).Range(0.0, 1.0);
    PARK_FIELD(t, outlineColor);
}

std::string RichTextPlain(std::string_view text) {
    std::string out;
    // Tags are only ever removed, so the input size is enough room.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            size_t end = text.find('>', i);
            // An unclosed '<' yields an empty tag and is copied as ordinary text, as is any
            // unknown tag. "<b>Sale</b> 5 < 6" becomes "Sale 5 < 6".
            std::string_view tag =
                end == std::string_view::npos ? std::string_view{} : text.substr(i + 1, end - i - 1);
            auto isTag = [](std::string_view t) {
                if (!t.empty() && t[0] == '/') t.remove_prefix(1);
                // size and color match by prefix because their opening tags carry a value.
                return t == "b" || t == "i" || t.rfind("size", 0) == 0 || t.rfind("color", 0) == 0;
            };
            if (!tag.empty() && isTag(tag)) {
                // Lands on the '>', which the loop's own increment then steps over.
                i = end;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

void Button::RegisterFields(TypeBuilder<Button>& t) {
    PARK_FIELD(t, interactable);
    PARK_FIELD(t, onClick);
}

// Returns true only if every binding was found; with no bindings that is true as well. A click
// counts even when a binding fails, but not while the button is not interactable.
bool Button::Click() {
    if (!interactable) return false;
    ++clickCount;
    bool ok = true;
    // The call stands left of the && so that a failed binding does not keep the later ones from
    // running.
    for (const std::string& binding : onClick) ok = InvokeNamedOperation(GetWorld(), binding) && ok;
    return ok;
}

// Takes "path:Type.Method" or "path:Method". "Shop:Panel.Open" calls Open on a Panel component of
// the object at Shop. True means that a method was found and invoked, not that it achieved
// anything.
bool InvokeNamedOperation(World& world, std::string_view binding) {
    // Splits at the last colon, so the path itself may contain colons.
    size_t colon = binding.rfind(':');
    if (colon == std::string_view::npos) {
        Log::Warning("operation binding '" + std::string(binding) + "' has no ':'");
        return false;
    }
    std::string_view path = binding.substr(0, colon);
    std::string_view rest = binding.substr(colon + 1);
    size_t dot = rest.find('.');
    std::string_view typeName = dot == std::string_view::npos ? std::string_view{} : rest.substr(0, dot);
    std::string_view method = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
    GameObject* go = world.FindByPath(path);
    if (!go) {
        Log::Warning("operation binding '" + std::string(binding) + "': no object at that path");
        return false;
    }
    for (size_t i = 0; i < go->ComponentCount(); ++i) {
        Component& c = go->ComponentAt(i);
        // Without a type name, the first component that has the method gets the call, so component
        // order decides.
        if (!typeName.empty() && c.Type().name != typeName) continue;
        if (const MethodInfo* m = c.Type().FindMethod(method)) {
            m->invoke(&c);
            return true;
        }
    }
    Log::Warning("operation binding '" + std::string(binding) + "': no such operation");
    return false;
}

// Searches the world again only when the world or the canvas generation changed. The reference is
// to the kept list, which a later call may refill.
const std::vector<Canvas*>& ButtonList::Canvases(World& world) {
    if (canvasWorld_ != &world || canvasGeneration_ != Canvas::Generation()) {
        world.FindObjectsOfType(canvases_, true);
        canvasWorld_ = &world;
        canvasGeneration_ = Canvas::Generation();
    }
    return canvases_;
}

// Same scheme as Canvases, with its own world and generation so that one list can be refreshed
// without the other.
const std::vector<Button*>& ButtonList::Of(World& world) {
    if (world_ != &world || generation_ != Button::Generation()) {
        world.FindObjectsOfType(buttons_, true);
        world_ = &world;
        generation_ = Button::Generation();
    }
    return buttons_;
}

namespace {
// Whether a widget takes presses: a live button, or a live graphic that is a
// raycast target.
bool TakesPresses(const GameObject& go) {
    for (size_t i = 0; i < go.ComponentCount(); ++i) {
        const Component& c = go.ComponentAt(i);
        if (!c.IsLive()) continue;
        if (dynamic_cast<const Button*>(&c)) return true;
        if (const auto* g = dynamic_cast<const Graphic*>(&c); g && g->raycastTarget) return true;
    }
    return false;
}

// The last widget under the point in the subtree's drawing order.
void TopWidgetIn(Transform& t, Vector2 point, GameObject*& top) {
    GameObject& go = t.GetGameObject();
    // An inactive object hides its whole subtree, not just itself.
    if (!go.ActiveSelf()) return;  // its parents are active: the walk came down through them
    if (const auto* rt = go.GetComponent<RectTransform>())
        if (TakesPresses(go) && rt->ScreenRect().Contains(point)) top = &go;
    // Children come after their parent and later siblings after earlier ones, so each hit
    // overwrites what it is drawn over.
    for (int i = 0; i < t.ChildCount(); ++i) TopWidgetIn(*t.GetChild(i), point, top);
}

bool HasCanvasAbove(const Transform& t) {
    // Starts at the parent, so a canvas does not count as being above itself.
    for (const Transform* p = t.Parent(); p; p = p->Parent())
        if (p->GetGameObject().GetComponent<Canvas>()) return true;
    return false;
}
}  // namespace

InterfaceHit HitTestInterface(World& world, Vector2 screenPoint, ButtonList& kept) {
    // The root screen canvases from the lowest sorting order up (equal ones
    // in scene order), as they are drawn; the last widget found is on top.
    GameObject* top = nullptr;
    int topOrder = 0;
    for (Canvas* canvas : kept.Canvases(world)) {
        if (!canvas->IsLive() || canvas->renderMode != CanvasRenderMode::ScreenSpace) continue;
        // Nested canvases are already reached by the walk from their root.
        if (HasCanvasAbove(canvas->GetTransform())) continue;
        // Equal orders are still searched, so the later canvas wins a tie. After a hit at order 5,
        // a canvas of order 3 is passed over. One without a hit leaves the earlier result
        // standing.
        if (top && canvas->sortingOrder < topOrder) continue;
        GameObject* found = nullptr;
        TopWidgetIn(canvas->GetTransform(), screenPoint, found);
        if (found) {
            top = found;
            topOrder = canvas->sortingOrder;
        }
    }
    InterfaceHit hit;
    hit.widget = top;
    // The widget hit is often a label or picture inside a button, so the search climbs to the
    // nearest live button.
    for (Transform* t = top ? &top->GetTransform() : nullptr; t; t = t->Parent()) {
        if (Button* b = t->GetGameObject().GetComponent<Button>(); b && b->IsLive()) {
            // A button that is not interactable still ends the climb, so the press does not fall
            // through to a button further out.
            if (b->interactable) hit.button = b;
            break;
        }
        // Checked after the button, so a button on the canvas object itself still counts.
        if (t->GetGameObject().GetComponent<Canvas>()) break;
    }
    return hit;
}

Button* HitTestButton(World& world, Vector2 screenPoint, ButtonList& buttons) {
    return HitTestInterface(world, screenPoint, buttons).button;
}

}  // namespace engine
