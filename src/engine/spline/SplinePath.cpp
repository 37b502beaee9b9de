/*
 * Evaluates a Catmull-Rom spline at constant speed and moves followers along it. SplinePath
 * samples the curve into a table of arc lengths, which Length and Evaluate refresh through Rebuild
 * before reading it. SplineFollower keeps its place as a fraction from 0 to 1: Update advances it
 * by speed and fires triggers, while a follower with a leader is placed by Trail instead. Apply
 * then writes the fraction to the transform.
 */
#include "engine/spline/SplinePath.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Log.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Button.h"

namespace engine {

PARK_REGISTER_COMPONENT(SplinePath);
PARK_REGISTER_COMPONENT(SplineFollower);

void SplinePath::RegisterFields(TypeBuilder<SplinePath>& t) {
    PARK_FIELD(t, points);
    PARK_FIELD(t, closed);
}

void SplineFollower::RegisterFields(TypeBuilder<SplineFollower>& t) {
    PARK_FIELD(t, spline);
    PARK_FIELD(t, follow);
    PARK_FIELD(t, followSpeed);
    PARK_FIELD(t, wrapMode).Names({"Clamp", "Loop", "PingPong"});
    PARK_FIELD(t, applyRotation);
    PARK_FIELD(t, startPercent).Range(0.0, 1.0);
    // Paired by index with `triggerActions`; FireCrossed ignores the extra entries of the longer
    // list.
    PARK_FIELD(t, triggerPositions);
    PARK_FIELD(t, triggerActions);
    PARK_FIELD(t, leader);
    // In world units along the path, since Trail divides it by Length().
    PARK_FIELD(t, gap).Range(0.0, 1e6);
}

namespace {
// Gives p1 at t = 0 and p2 at t = 1, so the curve passes through its points; p0 and p3 just shape
// the tangents.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}
}  // namespace

Vector3 SplinePath::EvaluateParam(float u) const {
    const auto& p = points;
    int n = static_cast<int>(p.size());
    if (n == 0) return {};
    if (n == 1) return p[0];
    int segments = closed ? n : n - 1;
    u = Mathf::Clamp(u, 0.0f, static_cast<float>(segments));
    // At the very end `u` equals `segments`, so the index is held at the last segment and t
    // becomes 1. With three open points, u = 2 gives i = 1 and t = 1, which is the last point.
    int i = std::min(static_cast<int>(u), segments - 1);
    float t = u - static_cast<float>(i);
    // A closed path wraps around, so -1 is the last point. An open one repeats its end points as
    // the missing neighbours.
    auto at = [&](int k) {
        if (closed) return p[static_cast<size_t>(((k % n) + n) % n)];
        return p[static_cast<size_t>(std::clamp(k, 0, n - 1))];
    };
    return CatmullRom(at(i - 1), at(i), at(i + 1), at(i + 2), t);
}

void SplinePath::Rebuild() const {
    // The cache is checked by comparing the points themselves, so edits to the public fields are
    // noticed without a dirty flag.
    if (cachedPoints_ == points && cachedClosed_ == closed && !cumulative_.empty()) return;
    cachedPoints_ = points;
    cachedClosed_ = closed;
    cumulative_.clear();
    int n = static_cast<int>(points.size());
    int segments = n < 2 ? 0 : (closed ? n : n - 1);
    // At least one sample, so the table has two entries even for an empty path and Evaluate can
    // read a pair. With fewer than two points both are 0.
    int samples = std::max(1, segments * kSamplesPerSegment);
    cumulative_.reserve(static_cast<size_t>(samples) + 1);
    cumulative_.push_back(0.0f);
    Vector3 prev = EvaluateParam(0.0f);
    for (int s = 1; s <= samples; ++s) {
        Vector3 cur =
            EvaluateParam(static_cast<float>(segments) * static_cast<float>(s) / static_cast<float>(samples));
        cumulative_.push_back(cumulative_.back() + Vector3::Distance(prev, cur));
        prev = cur;
    }
}

float SplinePath::Length() const {
    Rebuild();
    // In world units: local length scaled by the object's (uniform) scale.
    return cumulative_.back() * GetTransform().LossyScale().x;
}

Vector3 SplinePath::Evaluate(float fraction) const {
    Rebuild();
    int n = static_cast<int>(points.size());
    if (n == 0) return GetTransform().Position();
    int segments = n < 2 ? 0 : (closed ? n : n - 1);
    float total = cumulative_.back();
    float target = Mathf::Clamp01(fraction) * total;
    // Constant speed: find the sample by arc length.
    auto it = std::lower_bound(cumulative_.begin(), cumulative_.end(), target);
    // A target of 0 finds the first entry, which has no predecessor, so the index starts at 1.
    size_t idx = static_cast<size_t>(std::max<ptrdiff_t>(1, it - cumulative_.begin()));
    if (idx >= cumulative_.size()) idx = cumulative_.size() - 1;
    float a = cumulative_[idx - 1], b = cumulative_[idx];
    // Coinciding samples have no length between them; the test avoids dividing by zero.
    float local = b > a ? (target - a) / (b - a) : 0.0f;
    int samples = static_cast<int>(cumulative_.size()) - 1;
    float u = (static_cast<float>(idx - 1) + local) / static_cast<float>(std::max(1, samples)) *
              static_cast<float>(segments);
    return GetTransform().TransformPoint(EvaluateParam(u));
}

// Takes the difference of two nearby positions. At either end one of them is clamped, so the step
// is one-sided there.
Vector3 SplinePath::Direction(float fraction) const {
    float e = 0.001f;
    float a = Mathf::Clamp01(fraction - e), b = Mathf::Clamp01(fraction + e);
    return (Evaluate(b) - Evaluate(a)).Normalized();
}

void SplineFollower::Start() {
    percent_ = startPercent;
    // Trail replaces the start fraction with one derived from the leader, provided the leader has
    // a spline of usable length.
    if (leader) {
        Trail();
        return;
    }
    Apply();
}

void SplineFollower::LateUpdate() {
    if (leader) Trail();
}

// Copies the leader's spline and direction and stays `gap` behind it in the direction of travel.
// It fires no triggers.
void SplineFollower::Trail() {
    const SplineFollower& lead = *leader;
    spline = lead.spline;
    if (!spline) return;
    const float length = spline->Length();
    if (length <= 1e-6f) return;
    direction_ = lead.direction_;
    double p = lead.percent_ - static_cast<double>(gap) / length * direction_;
    if (lead.wrapMode == SplineWrap::Loop) {
        // With the leader at 0.05, a gap of 2 and a length of 20, p is -0.05; subtracting its
        // floor of -1 gives 0.95, across the seam. The other modes hold it at 0.
        p -= std::floor(p);
    } else {
        p = std::clamp(p, 0.0, 1.0);
    }
    percent_ = p;
    Apply();
}

void SplineFollower::Apply() {
    if (!spline) return;
    Transform& t = GetTransform();
    t.SetPosition(spline->Evaluate(static_cast<float>(percent_)));
    if (applyRotation) {
        // The sign turns the follower to face its travel when it runs backwards.
        Vector3 d = spline->Direction(static_cast<float>(percent_)) * static_cast<float>(direction_);
        // A direction of almost no length cannot define a rotation, so the current one stays.
        if (d.SqrMagnitude() > 1e-8f) t.SetRotation(Quaternion::LookRotation(d));
    }
}

void SplineFollower::FireCrossed(double from, double to) {
    double lo = std::min(from, to), hi = std::max(from, to);
    for (size_t i = 0; i < triggerPositions.size() && i < triggerActions.size(); ++i) {
        double p = triggerPositions[i];
        // A trigger fires when the follower reaches or passes it in this move.
        bool crossed = (from < to) ? (p > lo && p <= hi) : (p >= lo && p < hi);
        if (from == to) crossed = false;
        if (crossed) InvokeNamedOperation(GetWorld(), triggerActions[i]);
    }
}

void SplineFollower::SetPercent(double percent, bool checkTriggers) {
    double old = percent_;
    // Stored before the triggers run, so an action sees the new fraction, though the transform has
    // not moved yet.
    percent_ = std::clamp(percent, 0.0, 1.0);
    if (checkTriggers) FireCrossed(old, percent_);
    Apply();
}

void SplineFollower::Update() {
    if (leader || !follow || !spline) return;
    float length = spline->Length();
    if (length <= 1e-6f) return;
    // World distance divided by world length gives a fraction: speed 5 for 0.02 seconds on a
    // length of 20 is a step of 0.005.
    double step = static_cast<double>(followSpeed) * GetWorld().GetTime().deltaTime / length * direction_;
    double old = percent_;
    double next = percent_ + step;
    switch (wrapMode) {
        case SplineWrap::Clamp:
            next = std::clamp(next, 0.0, 1.0);
            break;
        case SplineWrap::Loop:
            // The move is split at the seam so triggers on both sides are checked: 0.95 plus 0.1
            // is tested as 0.95 to 1, then as 0 to 0.05.
            if (next > 1.0) {
                FireCrossed(old, 1.0);
                old = 0.0;
                next -= 1.0;
            } else if (next < 0.0) {
                FireCrossed(old, 0.0);
                old = 1.0;
                next += 1.0;
            }
            break;
        case SplineWrap::PingPong:
            // The overshoot is mirrored: 1.05 becomes 0.95 and the direction flips. A trigger at 1
            // fires on arrival and not again on the way back, because the start of a move is left
            // out.
            if (next > 1.0) {
                FireCrossed(old, 1.0);
                old = 1.0;
                next = 2.0 - next;
                direction_ = -1;
            } else if (next < 0.0) {
                FireCrossed(old, 0.0);
                old = 0.0;
                next = -next;
                direction_ = 1;
            }
            break;
    }
    // In Clamp mode a follower resting at an end has equal values here, so nothing fires again.
    FireCrossed(old, next);
    percent_ = next;
    Apply();
}

}  // namespace engine
