/*
 * Turns the pointer, keyboard and controller into one stick value per frame. InputSystem calls
 * ReadInput once it has published the frame's Input snapshot; a scripted stick is taken as it is,
 * otherwise the strongest device wins and Shape applies the axis, dead zone and snap settings. A
 * drag lasts over several frames in dragging_ and origin_, which TouchValue keeps up to date while
 * it moves the drawn ring and handle.
 */
#include "engine/input/Joystick.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "input/InputSystem.h"

namespace engine {

PARK_REGISTER_COMPONENT(Joystick);

namespace {
// An axis counts toward a snapped direction when it carries more than
// sin(22.5°) of the deflection: eight equal sectors.
constexpr float kSnapShare = 0.38268343f;

// Shortens v to maxLength but keeps its direction: (3, 4) with a limit of 1 has length 5 and
// becomes (0.6, 0.8).
Vector2 ClampLength(Vector2 v, float maxLength) {
    float m = v.Magnitude();
    return m > maxLength && m > 0.0f ? v * (maxLength / m) : v;
}
}  // namespace

void Joystick::RegisterFields(TypeBuilder<Joystick>& t) {
    PARK_FIELD(t, joystickType).Names({"Fixed", "Floating"});
    PARK_FIELD(t, handleRange).Range(0.0, 10.0);
    PARK_FIELD(t, deadZone).Range(0.0, 1.0);
    PARK_FIELD(t, axisOptions).Names({"Both", "Horizontal", "Vertical"});
    PARK_FIELD(t, snapX);
    PARK_FIELD(t, snapY);
    PARK_FIELD(t, useKeyboard);
    PARK_FIELD(t, useController);
    PARK_FIELD(t, background);
    PARK_FIELD(t, handle);
}

void Joystick::OnEnable() {
    InputSystem::Of(GetWorld()).AddJoystick(*this);
}

void Joystick::OnDisable() {
    // InputSystem keeps plain pointers, so the joystick must leave its list here. GetSystem is
    // used because Of would create a system just to remove from it.
    if (auto* s = GetWorld().GetSystem<InputSystem>()) s->RemoveJoystick(*this);
    dragging_ = false;
    value_ = {};
}

void Joystick::Start() {
    // A touch may already have begun in this first frame's input phase.
    if (dragging_) return;
    if (joystickType == JoystickType::Floating) ShowBackground(false);
    PlaceHandle({});
}

// Half the ring's width on screen. A ring without width falls back to the default, since
// TouchValue divides by this.
float Joystick::RadiusPixels() const {
    if (RectTransform* bg = background.Get()) {
        float r = bg->ScreenRect().width * 0.5f;
        if (r > 0.0f) return r;
    }
    return kDefaultRadiusPixels;
}

void Joystick::ShowBackground(bool show) {
    if (RectTransform* bg = background.Get()) bg->GetGameObject().SetActive(show);
}

// Shifts the ring by the pixel gap between its pivot and the point, turned into canvas units: a
// gap of 200 pixels at scale factor 2 moves it by 100.
void Joystick::PlaceBackground(Vector2 screenPoint) {
    RectTransform* bg = background.Get();
    if (!bg) return;
    Rect r = bg->ScreenRect();
    Vector2 pivotPx{r.x + r.width * bg->pivot.x, r.y + r.height * bg->pivot.y};
    Canvas* canvas = bg->RootCanvas();
    float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    if (scale <= 0.0f) scale = 1.0f;
    bg->SetAnchoredPosition(bg->AnchoredPosition() + (screenPoint - pivotPx) / scale);
}

void Joystick::PlaceHandle(Vector2 input) {
    RectTransform* h = handle.Get();
    if (!h) return;
    RectTransform* bg = background.Get();
    // Taken from sizeDelta, not RadiusPixels, because anchored positions are in canvas units.
    // handleRange changes only how far the handle is drawn, not the stick's value.
    float radius = bg ? bg->sizeDelta.x * 0.5f : kDefaultRadiusPixels;
    h->SetAnchoredPosition(input * (radius * handleRange));
}

Vector2 Joystick::TouchValue() {
    if (Input::GetPointerDown() && !dragging_) {
        Vector2 p = Input::PointerPosition();
        // A press on the interface (a button, or a panel shown on top) is
        // the interface's, not the stick's; the stick's own ring is its own.
        const GameObject* widget = InputSystem::Of(GetWorld()).InterfaceAt(GetWorld(), p).widget;
        if (!widget || widget->GetTransform().IsChildOf(GetTransform())) {
            RectTransform* bg = background.Get();
            // A floating stick starts at zero wherever it is pressed. A fixed one measures from
            // its ring's centre, so an off-centre press deflects it at once.
            if (joystickType == JoystickType::Floating || !bg) {
                origin_ = p;
                PlaceBackground(p);
                ShowBackground(true);
                dragging_ = true;
            } else if (bg->ScreenRect().Contains(p)) {
                origin_ = bg->ScreenRect().Center();
                dragging_ = true;
            }
        }
    }
    // Checked after the press, so a tap that is already over starts and ends its drag in this one
    // call and gives zero.
    if (dragging_ && !Input::GetPointer()) {
        dragging_ = false;
        PlaceHandle({});
        if (joystickType == JoystickType::Floating) ShowBackground(false);
    }
    if (!dragging_) return {};
    Vector2 input = ClampLength((Input::PointerPosition() - origin_) / RadiusPixels(), 1.0f);
    PlaceHandle(input);
    return input;
}

Vector2 Joystick::KeyValue() const {
    static const int kW = KeyIndex("w"), kA = KeyIndex("a"), kS = KeyIndex("s"), kD = KeyIndex("d");
    static const int kUp = KeyIndex("up"), kDown = KeyIndex("down"), kLeft = KeyIndex("left"),
                     kRight = KeyIndex("right");
    float x = static_cast<float>((Input::GetKey(kD) || Input::GetKey(kRight)) ? 1 : 0) -
              static_cast<float>((Input::GetKey(kA) || Input::GetKey(kLeft)) ? 1 : 0);
    float y = static_cast<float>((Input::GetKey(kW) || Input::GetKey(kUp)) ? 1 : 0) -
              static_cast<float>((Input::GetKey(kS) || Input::GetKey(kDown)) ? 1 : 0);
    // Diagonals are full deflection, not longer than one.
    return ClampLength({x, y}, 1.0f);
}

// The unused axis is dropped before the dead zone is tested, so sideways motion can't carry a
// vertical stick past it. With both snaps on, (0.9, 0.3) has length 0.95 and a threshold of 0.36,
// which gives (1, 0); (0.7, 0.7) gives (1, 1), longer than one.
Vector2 Joystick::Shape(Vector2 raw) const {
    if (axisOptions == JoystickAxisOptions::Horizontal) raw.y = 0.0f;
    if (axisOptions == JoystickAxisOptions::Vertical) raw.x = 0.0f;
    float m = raw.Magnitude();
    if (m < deadZone || m <= 0.0f) return {};
    Vector2 out = raw;
    if (snapX && raw.x != 0.0f) out.x = std::fabs(raw.x) > kSnapShare * m ? Mathf::Sign(raw.x) : 0.0f;
    if (snapY && raw.y != 0.0f) out.y = std::fabs(raw.y) > kSnapShare * m ? Mathf::Sign(raw.y) : 0.0f;
    return out;
}

void Joystick::ReadInput() {
    if (Input::HasScriptedStick()) {
        Vector2 s = Input::ScriptedStick();
        value_ = {Mathf::Clamp(s.x, -1.0f, 1.0f), Mathf::Clamp(s.y, -1.0f, 1.0f)};
        return;
    }
    // Called even when another device wins, so that a drag's start and end are not missed. On
    // equal deflection the touch beats the keyboard, and both beat the controller.
    Vector2 best = TouchValue();
    if (useKeyboard) {
        Vector2 k = KeyValue();
        if (k.Magnitude() > best.Magnitude()) best = k;
    }
    if (useController) {
        Vector2 c = ClampLength(Input::ControllerStick(), 1.0f);
        if (c.Magnitude() > best.Magnitude()) best = c;
    }
    value_ = Shape(best);
}

}  // namespace engine
