#pragma once
// The on-screen joystick the player steers the keeper with. Floating: it
// appears where a touch begins (its background moves there and shows, the
// handle follows the finger) and hides when the finger lifts. Fixed: it
// stays put and a touch must begin on its background. On a desktop it is
// also fed by WASD, the arrow keys and a controller's left stick, whichever
// is deflected furthest; a scripted stick value overrides all of them.
//
// Layout expected in the scene: `handle` is a child of `background`,
// anchored at its centre; the background's half width is the stick's
// radius. Without a background the radius is kDefaultRadiusPixels. The
// joystick itself sits on another object than its background, which it
// hides and shows.
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {

class RectTransform;

enum class JoystickAxisOptions { Both = 0, Horizontal = 1, Vertical = 2 };
enum class JoystickType { Fixed = 0, Floating = 1 };

class Joystick final : public Behaviour {
    PARK_COMPONENT(Joystick, Behaviour)

public:
    static constexpr float kDefaultRadiusPixels = 64.0f;

    JoystickType joystickType = JoystickType::Floating;
    // How far the handle travels, as a multiple of the radius (the reading
    // itself is always full at one radius).
    float handleRange = 1.0f;
    // Deflections below this (0…1) read as 0.
    float deadZone = 0.0f;
    JoystickAxisOptions axisOptions = JoystickAxisOptions::Both;
    // Snap each axis to −1, 0 or 1 (eight directions with both axes).
    bool snapX = false;
    bool snapY = false;
    bool useKeyboard = true;
    bool useController = true;
    Ref<RectTransform> background;
    Ref<RectTransform> handle;
    static void RegisterFields(TypeBuilder<Joystick>& t);

    // −1…1, after the dead zone, axis options and snapping.
    float Horizontal() const { return value_.x; }
    float Vertical() const { return value_.y; }
    Vector2 Direction() const { return value_; }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // Called by the input system once per frame after the input snapshot.
    void ReadInput();

private:
    Vector2 TouchValue();
    Vector2 KeyValue() const;
    Vector2 Shape(Vector2 raw) const;
    float RadiusPixels() const;
    void PlaceBackground(Vector2 screenPoint);
    void ShowBackground(bool show);
    void PlaceHandle(Vector2 input);

    Vector2 value_{};
    Vector2 origin_{};  // pixels: where the drag is measured from
    bool dragging_ = false;
};

}  // namespace engine
