/*
 * Creates tweens: each factory has a TweenSystem make a tween of some kind, then fills in the
 * targets and options for it and returns the handle. Create must come first, since the values are
 * written through the record passed to it. Tweens on a component go through Start to the system of
 * that component's world; the float and value ones have no target and use the current system.
 * Fields such as count, option and value0 carry different things for different kinds, so read them
 * together with the kind.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/runtime/Transform.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "tween/TweenSystem.h"

namespace engine {

namespace {
// Picks the system from the target's world. Callers write through r.state and r.extra only once
// this has returned.
TweenHandle Start(TweenKind kind, Component& target, float duration, TweenSystem::Record& r) {
    return TweenSystem::Of(target.GetWorld()).Create(kind, duration, &target, r);
}

// Bits 0 to 2 of the mask stand for x, y and z, so the default 7 selects all three axes.
TweenHandle StartVector(TweenKind kind, Transform& t, Vector3 to, float duration, uint8_t mask = 7) {
    TweenSystem::Record r;
    TweenHandle h = Start(kind, t, duration, r);
    r.extra->vector = to;
    r.extra->axisMask = mask;
    return h;
}

TweenHandle StartRotate(TweenKind kind, Transform& t, Vector3 eulerDegrees, float duration, RotateMode mode) {
    TweenSystem::Record r;
    TweenHandle h = Start(kind, t, duration, r);
    r.extra->vector = eulerDegrees;
    r.extra->rotateMode = mode;
    return h;
}

TweenHandle StartJump(TweenKind kind, Transform& t, Vector3 to, float power, int jumps, float duration) {
    TweenSystem::Record r;
    TweenHandle h = Start(kind, t, duration, r);
    r.extra->vector = to;
    r.extra->value0 = power;
    // Zero or negative jump counts become one.
    r.extra->count = jumps < 1 ? 1 : jumps;
    return h;
}
}  // namespace

TweenHandle Tween::StartFloat(float from, float to, float duration, HotFloatCallback onValue) {
    TweenSystem::Record r;
    TweenHandle h = TweenSystem::Current().Create(TweenKind::Float, duration, nullptr, r);
    r.state->from0 = from;
    r.state->to0 = to;
    r.state->onFloat = std::move(onValue);
    return h;
}

TweenHandle Tween::StartLargeFloat(float from, float to, float duration, SmallFunction<void(float)> onValue) {
    TweenSystem::Record r;
    TweenHandle h = TweenSystem::Current().Create(TweenKind::Float, duration, nullptr, r);
    r.state->from0 = from;
    r.state->to0 = to;
    r.extra->onFloat = std::move(onValue);
    // The kind is Float here as in StartFloat, so this flag is what records that the callback sits
    // in extra rather than in state.
    r.state->slowFlags |= tweenflags::kHasColdFloat;
    return h;
}

TweenHandle Tween::StartValue(SmallFunction<void(float*)> getter, SmallFunction<void(const float*)> setter,
                              const float* to, int components, float duration) {
    TweenSystem::Record r;
    TweenHandle h = TweenSystem::Current().Create(TweenKind::Value, duration, nullptr, r);
    // All four are copied whatever components says, so the caller must pass at least four readable
    // floats even for a narrower value.
    for (int i = 0; i < 4; ++i) r.extra->to[i] = to[i];
    r.extra->components = static_cast<uint8_t>(components);
    r.extra->getter = std::move(getter);
    r.extra->setter = std::move(setter);
    return h;
}

TweenHandle Tween::Move(Transform& t, Vector3 to, float duration) {
    return StartVector(TweenKind::Position, t, to, duration);
}

TweenHandle Tween::LocalMove(Transform& t, Vector3 to, float duration) {
    return StartVector(TweenKind::LocalPosition, t, to, duration);
}

TweenHandle Tween::MoveAxis(Transform& t, int axis, float to, float duration, bool local) {
    Vector3 v{};
    // axis must be 0, 1 or 2. The other two components stay 0 and the mask tells them apart from
    // real targets: axis 1 gives v = (0, to, 0) and mask 2.
    v[axis] = to;
    return StartVector(local ? TweenKind::LocalPosition : TweenKind::Position, t, v, duration,
                       static_cast<uint8_t>(1u << axis));
}

TweenHandle Tween::Rotate(Transform& t, Vector3 eulerDegrees, float duration, RotateMode mode) {
    return StartRotate(TweenKind::Rotation, t, eulerDegrees, duration, mode);
}

TweenHandle Tween::LocalRotate(Transform& t, Vector3 eulerDegrees, float duration, RotateMode mode) {
    return StartRotate(TweenKind::LocalRotation, t, eulerDegrees, duration, mode);
}

TweenHandle Tween::LookAt(Transform& t, Vector3 worldPoint, float duration, AxisConstraint axis, Vector3 up) {
    TweenSystem::Record r;
    TweenHandle h = Start(TweenKind::LookAt, t, duration, r);
    r.extra->vector = worldPoint;
    r.extra->up = up;
    // option holds the axis constraint for this kind; Shake keeps its fade-out flag in the same
    // field.
    r.extra->option = static_cast<uint8_t>(axis);
    return h;
}

TweenHandle Tween::Scale(Transform& t, Vector3 to, float duration) {
    return StartVector(TweenKind::LocalScale, t, to, duration);
}
TweenHandle Tween::Jump(Transform& t, Vector3 to, float power, int jumps, float duration) {
    return StartJump(TweenKind::Jump, t, to, power, jumps, duration);
}

TweenHandle Tween::LocalJump(Transform& t, Vector3 to, float power, int jumps, float duration) {
    return StartJump(TweenKind::LocalJump, t, to, power, jumps, duration);
}

TweenHandle Tween::Path(Transform& t, std::span<const Vector3> points, float duration, PathOptions options) {
    TweenSystem::Record r;
    TweenHandle h = Start(TweenKind::Path, t, duration, r);
    // The points are copied, so the caller's span need only last for this call.
    r.extra->points.assign(points.begin(), points.end());
    r.extra->count = options.subdivisions < 1 ? 1 : options.subdivisions;
    r.extra->value0 = options.lookAhead;
    r.extra->up = options.up;
    return h;
}

TweenHandle Tween::Color(Graphic& g, engine::Color to, float duration) {
    TweenSystem::Record r;
    TweenHandle h = Start(TweenKind::Color, g, duration, r);
    r.extra->to[0] = to.r;
    r.extra->to[1] = to.g;
    r.extra->to[2] = to.b;
    r.extra->to[3] = to.a;
    r.extra->components = 4;
    return h;
}

TweenHandle Tween::Fade(Graphic& g, float alpha, float duration) {
    TweenSystem::Record r;
    TweenHandle h = Start(TweenKind::Alpha, g, duration, r);
    // A fade has a single target number, so only the first slot is used, where Color fills all
    // four.
    r.extra->to[0] = alpha;
    return h;
}

TweenHandle Tween::Fill(Image& image, float to, float duration) {
    TweenSystem::Record r;
    TweenHandle h = Start(TweenKind::Fill, image, duration, r);
    r.extra->to[0] = to;
    return h;
}

TweenHandle Tween::Text(TextGraphic& widget, std::string_view text, float duration) {
    TweenSystem::Record r;
    TweenHandle h = Start(TweenKind::Text, widget, duration, r);
    // Copied, so the caller's text may go away once this returns.
    r.extra->text.assign(text.data(), text.size());
    return h;
}

TweenHandle Tween::Shake(TweenKind kind, Transform& t, float duration, Vector3 strength, int vibrato,
                         float randomness, bool fadeOut) {
    TweenSystem::Record r;
    TweenHandle h = Start(kind, t, duration, r);
    r.extra->vector = strength;
    r.extra->value0 = Mathf::Clamp(randomness, 0.0f, 180.0f);
    r.extra->value1 = static_cast<float>(vibrato);
    // Points of the shake: the rest at both ends and one per vibration between.
    int points = static_cast<int>(std::lround(static_cast<float>(vibrato) * duration));
    // A vibrato of 10 over a duration of 0.5 gives 5 points; over 0.1 the product rounds to 1 and
    // is raised to 2, enough for the rest at each end.
    r.extra->count = points < 2 ? 2 : points;
    r.extra->option = fadeOut ? 1 : 0;
    // Shakes draw from their own sequence so they never shift the game's random draws.
    static uint64_t shakeCount = 0;
    // The counter is shared by scale and position shakes and starts at 1, so the nth shake of a
    // run gets the same seed every time. The multiplier is odd, so different counts give different
    // seeds even after the product wraps at 64 bits.
    r.extra->seed = ++shakeCount * 0x9E3779B97F4A7C15ull;
    // Replaces whatever ease Create left in the record; the other factories here do not touch it.
    r.state->ease = Ease::Linear;
    return h;
}

TweenHandle Tween::ShakeScale(Transform& t, float duration, Vector3 strength, int vibrato, float randomness,
                              bool fadeOut) {
    return Shake(TweenKind::ShakeScale, t, duration, strength, vibrato, randomness, fadeOut);
}

TweenHandle Tween::ShakeLocalPosition(Transform& t, float duration, Vector3 strength, int vibrato,
                                      float randomness, bool fadeOut) {
    return Shake(TweenKind::ShakeLocalPosition, t, duration, strength, vibrato, randomness, fadeOut);
}

}  // namespace engine
