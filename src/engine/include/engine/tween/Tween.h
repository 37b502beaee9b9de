#pragma once
// The tween engine: one facility for every animated value of the game.
//
// Start a tween with one of the Tween:: calls below and chain its settings;
// the call returns a TweenHandle to keep in a field:
//
//   TweenHandle h = Tween::LocalMove(transform, target, 1.0f)   // seconds
//                       .SetEase(Ease::InQuart)
//                       .SetDelay(0.5f)
//                       .SetLoops(-1, LoopType::Yoyo)
//                       .OnComplete([this] { OnArrived(); });
//   Tween::Float(0.0f, 1.0f, 1.0f, [img](float v) { img->SetFillAmount(v); });
//   Tween::To([&] { return speed; }, [&](float v) { speed = v; }, 3.0f, 0.5f);
//   Tween::Scale(gate, Vector3{1.15f, 1.25f, 1}, 0.09f).SetLoops(4, LoopType::Yoyo);
//   if (h.IsActive()) h.Kill();   // no completion runs; killing twice is safe
//
// Every tween has a duration (seconds), a start delay, an ease (out-quad when
// none is set, or a keyframe curve), loops (count or -1 endless; restart,
// yoyo with each leg counting as one loop, or incremental), relative mode,
// the scaled or the unscaled clock, its own time scale (changeable while it
// runs), update / step-complete / complete callbacks, pause and play.
// Start values are read when the delay ends. Tweens of a transform or a
// widget are bound to it and end quietly (no callbacks) once it is
// destroyed; Float and To tweens can be bound with SetLink.
//
// Tweens advance in the tween phase of each frame (after routines, before
// navigation), through the world's TweenSystem, which the first tween of a
// world creates. Callbacks are small-buffer callables: captures up to 48
// bytes are stored without a heap block.
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/runtime/Math.h"
#include "engine/tween/Ease.h"
#include "engine/tween/SmallFunction.h"
#include "engine/tween/TweenHandle.h"

namespace engine {

class Transform;
class Graphic;
class Image;
class TextGraphic;
enum class TweenKind : uint8_t;  // what a tween drives (tween/TweenSystem.h)

// A float tween's value callback as the tween's hot line holds it: captures
// up to 16 bytes, beside the tween's clock in one cache line.
using HotFloatCallback = SmallFunction<void(float), 16>;

struct PathOptions {
    int subdivisions = 10;    // samples per segment for the even-speed table
    float lookAhead = -1.0f;  // fraction of the path ahead to face; < 0: keep rotation
    Vector3 up{0, 1, 0};
};

class Tween {
public:
    // A float from `from` to `to`, handed to onValue on every update.
    template <class F>
    static TweenHandle Float(float from, float to, float duration, F&& onValue) {
        // Small callbacks ride in the tween's hot line, larger ones beside it.
        if constexpr (HotFloatCallback::Fits<F>()) {
            return StartFloat(from, to, duration, HotFloatCallback(std::forward<F>(onValue)));
        } else {
            return StartLargeFloat(from, to, duration, SmallFunction<void(float)>(std::forward<F>(onValue)));
        }
    }

    // Any value (float, Vector2, Vector3, Color) through a getter and a
    // setter; the start value is read from the getter when the tween starts.
    template <class T, class Getter, class Setter>
    static TweenHandle To(Getter getter, Setter setter, T endValue, float duration) {
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                          std::is_same_v<T, engine::Color>,
                      "tweenable values are float, Vector2, Vector3 and Color");
        float packed[4];
        Pack(endValue, packed);
        return StartValue([g = std::move(getter)](float* out) { Pack(static_cast<T>(g()), out); },
                          [s = std::move(setter)](const float* in) { s(Unpack<T>(in)); }, packed,
                          ComponentsOf<T>(), duration);
    }

    // Positions (world units).
    static TweenHandle Move(Transform& t, Vector3 to, float duration);
    static TweenHandle LocalMove(Transform& t, Vector3 to, float duration);
    static TweenHandle MoveZ(Transform& t, float to, float duration) {
        return MoveAxis(t, 2, to, duration, false);
    }
    static TweenHandle LocalMoveY(Transform& t, float to, float duration) {
        return MoveAxis(t, 1, to, duration, true);
    }

    // Rotations to Euler angles (degrees) in one of the four rotate modes.
    static TweenHandle Rotate(Transform& t, Vector3 eulerDegrees, float duration,
                              RotateMode mode = RotateMode::Fast);
    static TweenHandle LocalRotate(Transform& t, Vector3 eulerDegrees, float duration,
                                   RotateMode mode = RotateMode::Fast);
    // Turns the object to face a world point, optionally only about one axis.
    static TweenHandle LookAt(Transform& t, Vector3 worldPoint, float duration,
                              AxisConstraint axis = AxisConstraint::None, Vector3 up = Vector3::Up());

    // Local scale.
    static TweenHandle Scale(Transform& t, Vector3 to, float duration);
    static TweenHandle Scale(Transform& t, float to, float duration) {
        return Scale(t, Vector3{to, to, to}, duration);
    }

    // Jumps to `to` along `jumps` arcs of height `power` (world units).
    static TweenHandle Jump(Transform& t, Vector3 to, float power, int jumps, float duration);
    static TweenHandle LocalJump(Transform& t, Vector3 to, float power, int jumps, float duration);

    // A Catmull-Rom path from the object's position through `points` (world
    // positions). Under a linear ease the speed along the path is even.
    static TweenHandle Path(Transform& t, std::span<const Vector3> points, float duration,
                            PathOptions options = {});

    // Widgets: colour, alpha, fill amount and typed-out text.
    static TweenHandle Color(Graphic& g, engine::Color to, float duration);
    static TweenHandle Fade(Graphic& g, float alpha, float duration);
    static TweenHandle Fill(Image& image, float to, float duration);
    // Types `text` in from empty; rich-text tags stay whole.
    static TweenHandle Text(TextGraphic& widget, std::string_view text, float duration);

    // Shakes about the start value, which it returns to at the end: strength
    // is the largest offset per axis, vibrato the shakes per second,
    // randomness how far (degrees) each shake may turn from the last.
    static TweenHandle ShakeScale(Transform& t, float duration, Vector3 strength, int vibrato = 10,
                                  float randomness = 90.0f, bool fadeOut = true);
    static TweenHandle ShakeScale(Transform& t, float duration, float strength, int vibrato = 10,
                                  float randomness = 90.0f, bool fadeOut = true) {
        return ShakeScale(t, duration, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
    }
    static TweenHandle ShakeLocalPosition(Transform& t, float duration, Vector3 strength, int vibrato = 10,
                                          float randomness = 90.0f, bool fadeOut = true);

private:
    static TweenHandle StartFloat(float from, float to, float duration, HotFloatCallback onValue);
    static TweenHandle StartLargeFloat(float from, float to, float duration,
                                       SmallFunction<void(float)> onValue);
    static TweenHandle MoveAxis(Transform& t, int axis, float to, float duration, bool local);
    static TweenHandle StartValue(SmallFunction<void(float*)> getter,
                                  SmallFunction<void(const float*)> setter, const float* to, int components,
                                  float duration);
    static TweenHandle Shake(TweenKind kind, Transform& t, float duration, Vector3 strength, int vibrato,
                             float randomness, bool fadeOut);

    template <class T>
    static constexpr int ComponentsOf() {
        if constexpr (std::is_same_v<T, float>)
            return 1;
        else if constexpr (std::is_same_v<T, Vector2>)
            return 2;
        else if constexpr (std::is_same_v<T, Vector3>)
            return 3;
        else
            return 4;
    }
    static void Pack(float v, float* o) {
        o[0] = v;
        o[1] = o[2] = o[3] = 0;
    }
    static void Pack(Vector2 v, float* o) {
        o[0] = v.x;
        o[1] = v.y;
        o[2] = o[3] = 0;
    }
    static void Pack(Vector3 v, float* o) {
        o[0] = v.x;
        o[1] = v.y;
        o[2] = v.z;
        o[3] = 0;
    }
    static void Pack(engine::Color v, float* o) {
        o[0] = v.r;
        o[1] = v.g;
        o[2] = v.b;
        o[3] = v.a;
    }
    template <class T>
    static T Unpack(const float* i) {
        if constexpr (std::is_same_v<T, float>)
            return i[0];
        else if constexpr (std::is_same_v<T, Vector2>)
            return Vector2{i[0], i[1]};
        else if constexpr (std::is_same_v<T, Vector3>)
            return Vector3{i[0], i[1], i[2]};
        else
            return engine::Color{i[0], i[1], i[2], i[3]};
    }
};

}  // namespace engine
