/*
 * Awake starts one run of the path tween on the component's own transform. GoWithPath keeps that
 * run's object, targets and callback in members, and PathEnded reads them back when the tween
 * completes. They hold a single run, so a further GoWithPath call replaces what a pending
 * completion will use.
 */
#include "visitors/MoveWithWayPoints.h"

#include "core/ExtensionMethods.h"
#include "engine/tween/Tween.h"

using engine::Tween;

PARK_REGISTER_COMPONENT(MoveWithWayPoints);

namespace {
constexpr int kSubdivisions = 11;     // samples per path segment
// With the linear ease over 11 s, 0.075 of the path is about 0.8 s of travel.
constexpr float kLookAhead = 0.075f;  // fraction of the path ahead the object faces
constexpr float kFinalTurn = 0.15f;   // seconds
constexpr float kRotateAfter = 0.5f;  // seconds
}  // namespace

void MoveWithWayPoints::RegisterFields(engine::TypeBuilder<MoveWithWayPoints>& b) {
    PARK_FIELD(b, wayPoints);
}

void MoveWithWayPoints::Awake() {
    Move(GetTransform());
}

void MoveWithWayPoints::Move(engine::Transform& obj) {
    GoWithPath(
        obj, wayPoints, kDuration, [] {}, false);
}

void MoveWithWayPoints::GoWithPath(engine::Transform& obj,
                                   const std::vector<engine::Ref<engine::Transform>>& targets, float duration,
                                   std::function<void()> action, bool isRotateAfter) {
    const std::vector<engine::Vector3> points = ExtensionMethods::TransformsToPositions(targets);
    moving_ = &obj;
    targets_ = targets;
    action_ = std::move(action);
    rotateAfter_ = isRotateAfter;
    engine::PathOptions options;
    options.subdivisions = kSubdivisions;
    options.lookAhead = kLookAhead;
    options.up = engine::Vector3::Up();
    // The completion fires seconds later, so it tests a Ref to this component before calling into
    // it.
    engine::Ref<MoveWithWayPoints> self(this);
    t = Tween::Path(obj, points, duration, options).SetEase(engine::Ease::Linear).OnComplete([self] {
        if (self) self->PathEnded();
    });
}

void MoveWithWayPoints::PathEnded() {
    engine::Transform* obj = moving_.Get();
    if (!obj) return;
    // Index 1 needs at least two targets; with fewer, or a null second one, this turn is skipped.
    if (targets_.size() > 1 && targets_[1])
        Tween::LookAt(*obj, targets_[1]->Position(), kFinalTurn).SetEase(engine::Ease::OutQuint);
    if (rotateAfter_ && !targets_.empty() && targets_.back())
        Tween::Rotate(*obj, targets_.back()->EulerAngles(), kRotateAfter, engine::RotateMode::Fast);
    // Calling an empty std::function throws, hence the test.
    if (action_) action_();
}
