/*
 * Stores tweens in blocks of reusable slots and moves them forward once per frame. Create takes a
 * free slot and appends it to the active list; Advance walks that list, and Step handles delay,
 * start and loops before the eased value is written to the target or passed to a callback. Start
 * values are captured when the tween first runs, after its delay, not when it is created. Kill
 * only marks a slot dead and changes its generation; Advance later returns the slot to the free
 * list, so callbacks may kill or start tweens during a pass.
 */
#include "tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/runtime/Object.h"
#include "engine/runtime/Transform.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "tween/TweenText.h"

namespace engine {

namespace {

using namespace tweenflags;

constexpr float kTimeEpsilon = 1e-5f;  // seconds
// Loops one frame's step may run one at a time; beyond, whole loops are skipped.
constexpr double kMaxLoopsPerStep = 64.0;

// A system's id is its position here plus one. Destroyed systems leave a null entry, so ids are
// not reused and an old handle cannot reach a newer system.
std::vector<TweenSystem*>& Registry() {
    static std::vector<TweenSystem*> systems;
    return systems;
}

Vector3 ReadVector(const float* v) {
    return {v[0], v[1], v[2]};
}
void WriteVector(float* v, Vector3 p) {
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
}
Quaternion ReadQuaternion(const float* v) {
    return {v[0], v[1], v[2], v[3]};
}
void WriteQuaternion(float* v, Quaternion q) {
    v[0] = q.x;
    v[1] = q.y;
    v[2] = q.z;
    v[3] = q.w;
}
void WriteColor(float* v, Color c) {
    v[0] = c.r;
    v[1] = c.g;
    v[2] = c.b;
    v[3] = c.a;
}

// The fraction is not clamped, so an ease that overshoots carries the value past its end.
Vector3 LerpVector(const TweenExtra& e, float f) {
    return {e.from[0] + (e.to[0] - e.from[0]) * f, e.from[1] + (e.to[1] - e.from[1]) * f,
            e.from[2] + (e.to[2] - e.from[2]) * f};
}

// Writes only the masked axes of v over the current value.
Vector3 Masked(Vector3 current, Vector3 v, uint8_t mask) {
    if (mask & 1) current.x = v.x;
    if (mask & 2) current.y = v.y;
    if (mask & 4) current.z = v.z;
    return current;
}

// Deterministic, so a shake point can be worked out again on each frame from the seed and its
// index instead of being stored.
uint64_t Mix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
// Keeps the top 24 bits, which a float holds exactly, so the result lies in [0, 1) and cannot
// round up to 1.
float Unit(uint64_t bits) {
    return static_cast<float>(bits >> 40) / static_cast<float>(1u << 24);
}

// ---- paths ------------------------------------------------------------------

Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    // The curve passes through p1 at t = 0 and p2 at t = 1; p0 and p3 only shape the tangents, so
    // neighbouring segments join smoothly.
    float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

// Point of segment `seg` (between points seg and seg + 1) at t in [0, 1].
// The ends are continued by mirroring their neighbours.
Vector3 PathSegmentPoint(const std::vector<Vector3>& p, size_t seg, float t) {
    size_t n = p.size();
    Vector3 p1 = p[seg], p2 = p[seg + 1];
    // With p1 at 0 and p2 at 4, the mirrored neighbour lies at -4, so the end segment needs no
    // extra control point.
    Vector3 p0 = seg > 0 ? p[seg - 1] : p1 * 2.0f - p2;
    Vector3 p3 = seg + 2 < n ? p[seg + 2] : p2 * 2.0f - p1;
    return CatmullRom(p0, p1, p2, p3, t);
}

// Samples each segment `sub` times and stores the running chord length, so the table has (n - 1) *
// sub + 1 entries: 3 points with 10 samples give 21. PathPointAt relies on this layout to get from
// an entry back to its segment.
void BuildPathTable(TweenExtra& e) {
    e.lengths.clear();
    size_t n = e.points.size();
    // A total of zero makes PathPointAt return a point directly and never read the empty table.
    if (n < 2) {
        e.value1 = 0;
        return;
    }
    int sub = std::max(1, e.count);
    e.lengths.push_back(0.0f);
    float total = 0;
    Vector3 prev = e.points[0];
    for (size_t seg = 0; seg + 1 < n; ++seg) {
        for (int j = 1; j <= sub; ++j) {
            Vector3 q = PathSegmentPoint(e.points, seg, static_cast<float>(j) / static_cast<float>(sub));
            total += Vector3::Distance(prev, q);
            prev = q;
            e.lengths.push_back(total);
        }
    }
    e.value1 = total;
}

// Point at a fraction of the path's length, so an even fraction gives an even speed.
Vector3 PathPointAt(const TweenExtra& e, float fraction) {
    size_t n = e.points.size();
    if (n == 0) return {};
    // There is no length to divide along, so the path stays on its first point and switches to its
    // last at the end.
    if (n == 1 || e.value1 <= 0.0f) return fraction < 1.0f ? e.points.front() : e.points.back();
    fraction = Mathf::Clamp01(fraction);
    if (fraction >= 1.0f) return e.points.back();
    int sub = std::max(1, e.count);
    float d = fraction * e.value1;
    // Finds the first entry beyond d; the one before it starts the span holding d. With lengths 0,
    // 1, 3 and d = 2, i is 1 and local is 0.5; at two samples per segment that is segment 0 at t =
    // 0.75.
    auto it = std::upper_bound(e.lengths.begin(), e.lengths.end(), d);
    size_t i = static_cast<size_t>(std::max<std::ptrdiff_t>(0, (it - e.lengths.begin()) - 1));
    // The last usable span starts one entry before the end, so i + 1 stays inside the table even
    // if rounding puts d at the total.
    size_t last = e.lengths.size() - 2;
    if (i > last) i = last;
    float span = e.lengths[i + 1] - e.lengths[i];
    // Coinciding samples give a span of zero, which must not be divided by.
    float local = span > 1e-9f ? (d - e.lengths[i]) / span : 0.0f;
    size_t seg = i / static_cast<size_t>(sub);
    float t = (static_cast<float>(i % static_cast<size_t>(sub)) + local) / static_cast<float>(sub);
    return PathSegmentPoint(e.points, seg, t);
}

// ---- shakes -----------------------------------------------------------------

// Offset of shake point k (0 and the last are at rest).
Vector3 ShakeOffset(const TweenExtra& e, int k) {
    int points = e.count;
    if (k <= 0 || k >= points) return {};
    // With the option set the strength fades evenly: point 5 of 10 has half of it.
    float amp = e.option ? 1.0f - static_cast<float>(k) / static_cast<float>(points) : 1.0f;
    uint64_t h = Mix(e.seed + static_cast<uint64_t>(k));
    // Alternating signs throw successive points to opposite sides, which makes the motion a shake
    // and not a drift.
    float sign = (k % 2 == 1) ? 1.0f : -1.0f;
    // A diagonal of unit length. Its factor and the one in the return cancel out, so at angle zero
    // each axis moves by its full strength in e.vector times amp.
    Vector3 base = Vector3{1, 1, 1} * (sign * 0.57735027f);
    // A random direction away from the base, by up to `randomness` degrees.
    Vector3 r{Unit(h) * 2 - 1, Unit(Mix(h)) * 2 - 1, Unit(Mix(h + 1)) * 2 - 1};
    // Removing the part along the base leaves a perpendicular direction to tilt towards.
    Vector3 side = r - base * Vector3::Dot(r, base);
    // If r is almost parallel to the base, nothing is left to normalize; the cross product
    // supplies some perpendicular instead.
    if (side.SqrMagnitude() < 1e-8f) side = Vector3::Cross(base, Vector3::Right());
    side = side.Normalized();
    float angle = Unit(Mix(h + 2)) * e.value0 * Mathf::kDeg2Rad;
    Vector3 dir = base * Mathf::Cos(angle) + side * Mathf::Sin(angle);
    return Vector3::Scale(e.vector, dir * (1.7320508f * amp));
}

// Blends linearly between neighbouring shake points. With 10 points, x = 0.25 gives u = 2.5,
// halfway between points 2 and 3. At x = 1, or with a count of zero, the offset is zero.
Vector3 ShakeAt(const TweenExtra& e, float x) {
    float u = Mathf::Clamp01(x) * static_cast<float>(e.count);
    int k = static_cast<int>(u);
    if (k >= e.count) return {};
    float local = u - static_cast<float>(k);
    return Vector3::LerpUnclamped(ShakeOffset(e, k), ShakeOffset(e, k + 1), local);
}

// ---- start values and application -------------------------------------------

// The bound object of a transform kind (only those kinds call this).
Transform* Tr(Object* target) {
    return static_cast<Transform*>(target);
}

// Runs once per tween, from Step or CompleteNow, which set kStarted just before. It captures the
// current value as the start and turns a relative end into an absolute one, so Apply needs no
// knowledge of the flag.
void Startup(TweenState& s, TweenExtra& e, Object* target) {
    const bool relative = (s.flags & kRelative) != 0;
    switch (s.kind) {
        case TweenKind::Float:
            // The start value is already in the state, so nothing is read from a target: from 2
            // with a relative 3 ends at 5.
            if (relative) s.to0 += s.from0;
            break;
        case TweenKind::Value:
            if (e.getter) e.getter(e.from);
            if (relative)
                for (int i = 0; i < e.components; ++i) e.to[i] += e.from[i];
            break;
        case TweenKind::Position:
        case TweenKind::LocalPosition:
        case TweenKind::LocalScale:
        case TweenKind::Jump:
        case TweenKind::LocalJump: {
            Vector3 cur = s.kind == TweenKind::Position || s.kind == TweenKind::Jump ? Tr(target)->Position()
                          : s.kind == TweenKind::LocalScale ? Tr(target)->LocalScale()
                                                            : Tr(target)->LocalPosition();
            Vector3 end = relative ? cur + e.vector : e.vector;
            WriteVector(e.from, cur);
            // Axes outside the mask get an end equal to their start. Jumps depend on this, because
            // Apply writes all three of their axes.
            WriteVector(e.to, Masked(cur, end, e.axisMask));
            break;
        }
        case TweenKind::Rotation:
        case TweenKind::LocalRotation: {
            Quaternion q =
                s.kind == TweenKind::Rotation ? Tr(target)->Rotation() : Tr(target)->LocalRotation();
            switch (e.rotateMode) {
                case RotateMode::Fast: {
                    Vector3 end = relative ? q.EulerAngles() + e.vector : e.vector;
                    Quaternion to = Quaternion::Euler(end);
                    // A quaternion and its negation are the same rotation; flipping the sign makes
                    // the slerp take the shorter way round.
                    if (Quaternion::Dot(q, to) < 0) to = {-to.x, -to.y, -to.z, -to.w};
                    WriteQuaternion(e.from, q);
                    WriteQuaternion(e.to, to);
                    break;
                }
                case RotateMode::FastBeyond360: {
                    // The angles are kept as plain numbers and blended one by one, so an end of
                    // 720 degrees really turns twice, which a quaternion end could not express.
                    Vector3 cur = q.EulerAngles();
                    WriteVector(e.from, cur);
                    WriteVector(e.to, relative ? cur + e.vector : e.vector);
                    break;
                }
                case RotateMode::WorldAxisAdd:
                case RotateMode::LocalAxisAdd:
                    // Here e.to holds the Euler angles to add, not a quaternion. Apply and
                    // Increment read it that way for these two modes.
                    WriteQuaternion(e.from, q);
                    WriteVector(e.to, e.vector);
                    break;
            }
            break;
        }
        case TweenKind::Path:
            // The path runs from where the object is when the tween starts.
            e.points.insert(e.points.begin(), Tr(target)->Position());
            BuildPathTable(e);
            break;
        case TweenKind::LookAt: {
            Quaternion q = Tr(target)->Rotation();
            Vector3 dir = e.vector - Tr(target)->Position();
            // Dropping one component of the direction keeps the turn from following the target
            // along that axis.
            switch (static_cast<AxisConstraint>(e.option)) {
                case AxisConstraint::X:
                    dir.x = 0;
                    break;
                case AxisConstraint::Y:
                    dir.y = 0;
                    break;
                case AxisConstraint::Z:
                    dir.z = 0;
                    break;
                case AxisConstraint::None:
                    break;
            }
            // A target at the object's own position gives no direction to look in, so the current
            // rotation is kept.
            Quaternion to = dir.SqrMagnitude() > 1e-12f ? Quaternion::LookRotation(dir, e.up) : q;
            if (Quaternion::Dot(q, to) < 0) to = {-to.x, -to.y, -to.z, -to.w};
            WriteQuaternion(e.from, q);
            WriteQuaternion(e.to, to);
            break;
        }
        case TweenKind::Color: {
            auto* g = static_cast<Graphic*>(target);
            WriteColor(e.from, g->color);
            if (relative)
                for (int i = 0; i < 4; ++i) e.to[i] += e.from[i];
            break;
        }
        case TweenKind::Alpha:
            e.from[0] = static_cast<Graphic*>(target)->color.a;
            if (relative) e.to[0] += e.from[0];
            break;
        case TweenKind::Fill:
            e.from[0] = static_cast<Image*>(target)->fillAmount;
            if (relative) e.to[0] += e.from[0];
            break;
        case TweenKind::Text:
            e.count = static_cast<int32_t>(TypedTextLength(e.text));
            // No prefix length equals -1, so the first Apply always sets the text.
            e.lastShown = -1;
            break;
        case TweenKind::ShakeScale:
            WriteVector(e.from, Tr(target)->LocalScale());
            break;
        case TweenKind::ShakeLocalPosition:
            WriteVector(e.from, Tr(target)->LocalPosition());
            break;
    }
    // Clearing it also opens the inlined path in Advance, which requires the flags to be exactly
    // alive and started.
    s.flags &= static_cast<uint8_t>(~kRelative);  // only the start reads it
}

// Sets the driven property for eased fraction f (x: the uneased fraction).
void Apply(TweenState& s, TweenExtra& e, Object* target, float f, float x) {
    switch (s.kind) {
        case TweenKind::Float: {
            float v = s.from0 + (s.to0 - s.from0) * f;
            // The callback in the state record wins over the one in the extra record, and it is
            // the only one the inlined path in Advance accepts.
            if (s.onFloat)
                s.onFloat(v);
            else if (e.onFloat)
                e.onFloat(v);
            break;
        }
        case TweenKind::Value: {
            float v[4];
            for (int i = 0; i < 4; ++i) v[i] = e.from[i] + (e.to[i] - e.from[i]) * f;
            if (e.setter) e.setter(v);
            break;
        }
        case TweenKind::Position:
        case TweenKind::LocalPosition:
        case TweenKind::LocalScale: {
            // With a partial mask the other axes are read afresh on each call, so one tween can
            // drive x while another drives y of the same object.
            Vector3 v = LerpVector(e, f);
            if (s.kind == TweenKind::Position)
                Tr(target)->SetPosition(e.axisMask == 7 ? v : Masked(Tr(target)->Position(), v, e.axisMask));
            else if (s.kind == TweenKind::LocalPosition)
                Tr(target)->SetLocalPosition(
                    e.axisMask == 7 ? v : Masked(Tr(target)->LocalPosition(), v, e.axisMask));
            else
                Tr(target)->SetLocalScale(e.axisMask == 7 ? v
                                                          : Masked(Tr(target)->LocalScale(), v, e.axisMask));
            break;
        }
        case TweenKind::Rotation:
        case TweenKind::LocalRotation: {
            Quaternion q;
            switch (e.rotateMode) {
                case RotateMode::Fast:
                    q = Quaternion::SlerpUnclamped(ReadQuaternion(e.from), ReadQuaternion(e.to), f);
                    break;
                case RotateMode::FastBeyond360:
                    q = Quaternion::Euler(LerpVector(e, f));
                    break;
                case RotateMode::WorldAxisAdd:
                    // Multiplying on the left turns about the world axes, on the right (the next
                    // case) about the object's own. The angles are scaled before conversion, so
                    // turns beyond 360 degrees run in full.
                    q = Quaternion::Euler(ReadVector(e.to) * f) * ReadQuaternion(e.from);
                    break;
                case RotateMode::LocalAxisAdd:
                    q = ReadQuaternion(e.from) * Quaternion::Euler(ReadVector(e.to) * f);
                    break;
            }
            if (s.kind == TweenKind::Rotation)
                Tr(target)->SetRotation(q);
            else
                Tr(target)->SetLocalRotation(q);
            break;
        }
        case TweenKind::Jump:
        case TweenKind::LocalJump: {
            Vector3 v = LerpVector(e, f);
            int jumps = std::max(1, e.count);
            // The hops are timed by the uneased x while the travel uses the eased f, so every hop
            // takes equally long whatever the ease.
            float u = Mathf::Clamp01(x) * static_cast<float>(jumps);
            float local = u - std::floor(u);
            if (u >= static_cast<float>(jumps)) local = 0;
            // This parabola is zero at both ends of a hop and reaches value0 in the middle. With 2
            // jumps and x = 0.25, local is 0.5 and the height is the full value0.
            v.y += e.value0 * 4.0f * local * (1.0f - local);
            if (s.kind == TweenKind::Jump)
                Tr(target)->SetPosition(v);
            else
                Tr(target)->SetLocalPosition(v);
            break;
        }
        case TweenKind::Path: {
            Vector3 p = PathPointAt(e, f);
            Tr(target)->SetPosition(p);
            // value0 is how far ahead to look, as a fraction of the path; a negative value leaves
            // the rotation alone.
            if (e.value0 >= 0.0f) {
                Vector3 ahead = PathPointAt(e, std::min(1.0f, f + e.value0));
                Vector3 dir = ahead - p;
                // At the end of the path both points coincide, so the last rotation is kept.
                if (dir.SqrMagnitude() > 1e-10f) Tr(target)->SetRotation(Quaternion::LookRotation(dir, e.up));
            }
            break;
        }
        case TweenKind::LookAt:
            Tr(target)->SetRotation(
                Quaternion::SlerpUnclamped(ReadQuaternion(e.from), ReadQuaternion(e.to), f));
            break;
        case TweenKind::Color: {
            Color c;
            c.r = e.from[0] + (e.to[0] - e.from[0]) * f;
            c.g = e.from[1] + (e.to[1] - e.from[1]) * f;
            c.b = e.from[2] + (e.to[2] - e.from[2]) * f;
            c.a = e.from[3] + (e.to[3] - e.from[3]) * f;
            static_cast<Graphic*>(target)->color = c;
            break;
        }
        case TweenKind::Alpha:
            static_cast<Graphic*>(target)->color.a = e.from[0] + (e.to[0] - e.from[0]) * f;
            break;
        case TweenKind::Fill:
            static_cast<Image*>(target)->SetFillAmount(e.from[0] + (e.to[0] - e.from[0]) * f);
            break;
        case TweenKind::Text: {
            // The small addition makes a product such as 4.9998 count as 5 characters. Clamping
            // keeps an overshooting ease from asking for more than the whole text.
            int shown = static_cast<int>(std::floor(Mathf::Clamp01(f) * static_cast<float>(e.count) + 1e-3f));
            // The text is rebuilt only when the number of visible characters changes, not on every
            // frame.
            if (shown != e.lastShown) {
                e.lastShown = shown;
                TypedTextPrefix(e.text, static_cast<size_t>(shown), e.scratch);
                static_cast<TextGraphic*>(target)->SetText(e.scratch);
            }
            break;
        }
        case TweenKind::ShakeScale:
            // ShakeAt returns zero at its end, so both shakes settle on the value captured at the
            // start.
            Tr(target)->SetLocalScale(ReadVector(e.from) + ShakeAt(e, f));
            break;
        case TweenKind::ShakeLocalPosition:
            Tr(target)->SetLocalPosition(ReadVector(e.from) + ShakeAt(e, f));
            break;
    }
}

// Adds the change of one loop again (incremental loops).
void Increment(TweenState& s, TweenExtra& e) {
    switch (s.kind) {
        case TweenKind::Rotation:
        case TweenKind::LocalRotation:
            switch (e.rotateMode) {
                case RotateMode::Fast: {
                    Quaternion from = ReadQuaternion(e.from), to = ReadQuaternion(e.to);
                    // The turn of one loop, expressed about the world axes; applying it to the old
                    // end gives the next one. Normalizing stops rounding errors from building up
                    // over many loops.
                    Quaternion delta = to * from.Inverse();
                    WriteQuaternion(e.from, to);
                    WriteQuaternion(e.to, (delta * to).Normalized());
                    return;
                }
                // Only the start moves on in the two axis modes, since e.to already holds the turn
                // to add per loop.
                case RotateMode::WorldAxisAdd:
                    WriteQuaternion(
                        e.from, (Quaternion::Euler(ReadVector(e.to)) * ReadQuaternion(e.from)).Normalized());
                    return;
                case RotateMode::LocalAxisAdd:
                    WriteQuaternion(
                        e.from, (ReadQuaternion(e.from) * Quaternion::Euler(ReadVector(e.to))).Normalized());
                    return;
                case RotateMode::FastBeyond360:
                    break;
            }
            break;
        case TweenKind::Float: {
            float d = s.to0 - s.from0;
            s.from0 += d;
            s.to0 += d;
            return;
        }
        case TweenKind::Path:
        case TweenKind::LookAt:
        case TweenKind::Text:
        case TweenKind::ShakeScale:
        case TweenKind::ShakeLocalPosition:
            return;  // these restart
        default:
            break;
    }
    // Shifts start and end by the same amount: 2 to 5 becomes 5 to 8, then 8 to 11. FastBeyond360
    // rotations come here as well, because both of their ends are plain angles.
    for (int i = 0; i < 4; ++i) {
        float d = e.to[i] - e.from[i];
        e.from[i] += d;
        e.to[i] += d;
    }
}

float Eased(const TweenState& s, const TweenExtra& e, float x) {
    if ((s.flags & kCurve) && !e.curve.Empty()) {
        // Stretches the curve's own time range over the tween: with keys from 0 to 2, x = 0.25
        // reads the curve at 0.5.
        float t0 = e.curve.keys.front().time, t1 = e.curve.keys.back().time;
        return e.curve.Evaluate(t0 + (t1 - t0) * x);
    }
    if (s.ease == Ease::Linear) return x;
    return EaseValue(s.ease, x, e.shape, e.period);
}

void ApplyAt(TweenState& s, TweenExtra& e, Object* target, float legTime, bool backward) {
    // A zero-length tween counts as being at its end, which also avoids dividing by zero.
    float x = s.duration > 0.0f ? Mathf::Clamp01(legTime / s.duration) : 1.0f;
    // Mirrors the time before easing, so a backward leg retraces the forward one: 0.25 s into a 1
    // s leg reads the ease at 0.75.
    if (backward) x = 1.0f - x;
    Apply(s, e, target, Eased(s, e, x), x);
}

}  // namespace

// ---- the system -------------------------------------------------------------

TweenSystem::TweenSystem() {
    Registry().push_back(this);
    // Taken after the push, so ids start at 1 and 0 can mean no system.
    id_ = static_cast<uint32_t>(Registry().size());
}

TweenSystem::~TweenSystem() {
    // Clearing the entry instead of erasing it keeps the ids of the other systems valid.
    Registry()[id_ - 1] = nullptr;
}

TweenSystem& TweenSystem::Current() {
    World* world = World::Current();
    if (!world) throw std::logic_error("a tween was started with no world running");
    return Of(*world);
}

TweenSystem* TweenSystem::FromId(uint32_t id) {
    auto& r = Registry();
    return id == 0 || id > r.size() ? nullptr : r[id - 1];
}

void TweenSystem::OnTweens(World& world) {
    const Time& t = world.GetTime();
    Advance(t.deltaTime, t.unscaledDeltaTime);
}

// Killed tweens stay in the active list until the next pass, so the list's size alone would count
// too many.
size_t TweenSystem::ActiveCount() const {
    size_t n = 0;
    for (uint32_t i : active_)
        if (blocks_[i / kBlockSize]->state[i % kBlockSize].flags & kAlive) ++n;
    return n;
}

// Adds one block and leaves existing blocks where they are, so records that Step or a callback is
// working on stay valid when new tweens are started.
void TweenSystem::Grow() {
    auto base = static_cast<uint32_t>(blocks_.size() * kBlockSize);
    blocks_.push_back(std::make_unique<Block>());
    free_.reserve(free_.size() + kBlockSize);
    // Pushed in descending order, so popping from the back hands out the lowest index first.
    for (uint32_t i = kBlockSize; i > 0; --i) free_.push_back(base + i - 1);
    active_.reserve(Capacity());
}

void TweenSystem::Reserve(size_t tweens) {
    while (Capacity() < tweens) Grow();
}

// Resets what an earlier tween in the slot may have left behind; its callbacks and path points
// were already cleared by Release. The records are returned through `out` so that the caller can
// fill in the values for its kind.
TweenHandle TweenSystem::Create(TweenKind kind, float duration, const Object* target, Record& out) {
    if (free_.empty()) Grow();
    uint32_t index = free_.back();
    free_.pop_back();
    TweenState& s = State(index);
    TweenExtra& e = Extra(index);
    s.position = 0;
    // A negative duration becomes zero, which ends a finite tween on its first step.
    s.duration = duration > 0.0f ? duration : 0.0f;
    s.delayLeft = 0;
    s.timeScale = 1;
    s.loops = 1;
    s.completedLoops = 0;
    s.kind = kind;
    s.ease = kDefaultEase;
    s.loopType = LoopType::Restart;
    s.flags = kAlive;
    s.slowFlags = 0;
    s.from0 = s.to0 = 0;
    e.targetIndex = e.targetGeneration = 0;
    e.shape = kEaseDefaultParameter;
    e.period = 0;
    e.rotateMode = RotateMode::Fast;
    e.axisMask = 7;
    e.components = 1;
    for (int i = 0; i < 4; ++i) e.from[i] = e.to[i] = 0;
    e.count = 0;
    e.option = 0;
    if (target) {
        e.targetIndex = target->SlotIndex();
        e.targetGeneration = target->SlotGeneration();
        s.slowFlags |= kHasTarget;
    }
    // A tween created by a callback during Advance lands behind the entries being walked, so its
    // first step comes in the next pass.
    active_.push_back(index);
    out = {&s, &e};
    return TweenHandle(id_, index, e.generation);
}

TweenSystem::Record TweenSystem::Find(uint32_t index, uint32_t generation) {
    if (index >= Capacity()) return {nullptr, nullptr};
    TweenState& s = State(index);
    TweenExtra& e = Extra(index);
    // The generation rejects handles to an earlier user of the slot, and the flag rejects a slot
    // that holds no live tween.
    if (e.generation != generation || !(s.flags & kAlive)) return {nullptr, nullptr};
    return {&s, &e};
}

// Leaves the slot in the active list and its callbacks in place, because the caller may be one of
// those very callbacks. Advance releases the slot afterwards.
void TweenSystem::Kill(uint32_t index) {
    TweenState& s = State(index);
    if (!(s.flags & kAlive)) return;
    s.flags &= static_cast<uint8_t>(~kAlive);
    TweenExtra& e = Extra(index);
    // The new generation makes existing handles stale at once. Zero is skipped when the counter
    // wraps.
    if (++e.generation == 0) e.generation = 1;
}

// Called by Advance only for a slot it has just dropped from the active list. Freeing it earlier
// could let Create list the same index twice.
void TweenSystem::Release(uint32_t index) {
    State(index).onFloat = nullptr;
    TweenExtra& e = Extra(index);
    e.onFloat = nullptr;
    e.getter = nullptr;
    e.setter = nullptr;
    e.onUpdate = nullptr;
    e.onStep = nullptr;
    e.onComplete = nullptr;
    e.points.clear();
    free_.push_back(index);
}

// Writes the final value first so the callbacks see it, then runs update, step and complete in
// that order.
void TweenSystem::Finish(uint32_t index, TweenState& s, TweenExtra& e, Object* target, bool backward) {
    uint32_t generation = e.generation;
    s.position = s.duration;
    ApplyAt(s, e, target, s.duration, backward);
    if (e.onUpdate) {
        e.onUpdate();
        // The callback killed or completed this tween itself, so its remaining callbacks must not
        // run from here.
        if (e.generation != generation) return;
    }
    if (e.onStep) {
        e.onStep();
        if (e.generation != generation) return;
    }
    // Killing before the last callback means the handle is already inactive there, and a further
    // Kill or Complete through it does nothing. The slot is not reused during the call, since it
    // is not yet on the free list.
    Kill(index);
    if (e.onComplete) e.onComplete();
}

void TweenSystem::CompleteNow(uint32_t index) {
    TweenState& s = State(index);
    if (!(s.flags & kAlive)) return;
    TweenExtra& e = Extra(index);
    Object* target = nullptr;
    if (e.targetGeneration) {
        target = detail::ObjectTable::Lookup(e.targetIndex, e.targetGeneration);
        // The bound object is gone, so the tween ends without its callbacks, as in Step.
        if (!target) {
            Kill(index);
            return;
        }
    }
    // A tween still in its delay has no start values yet, so they are captured now.
    if (!(s.flags & kStarted)) {
        s.flags |= kStarted;
        s.delayLeft = 0;
        Startup(s, e, target);
    }
    // An endless tween has no last loop, so the one in progress is taken as the last.
    int total = s.loops < 0 ? s.completedLoops + 1 : std::max(1, s.loops);
    // A yoyo ends where its last leg does: with 2 loops that leg runs backward and ends at the
    // start value, with 3 it ends at the end value.
    bool backward = s.loopType == LoopType::Yoyo && ((total - 1) & 1);
    s.completedLoops = total;
    Finish(index, s, e, target, backward);
}

void TweenSystem::SkipLoops(TweenState& s, int maxLoops) {
    // A step of a great many loops (a huge time scale): subtracting one
    // duration at a time would take for ever, and once the position is large
    // enough subtracting one no longer changes it at all. Whole loops pass at
    // once, an even number of them so that a yoyo keeps its direction; the
    // last few run one at a time as usual (their step callbacks, an
    // incremental tween's steps).
    const double duration = s.duration;
    const double loopsDue = std::floor(static_cast<double>(s.position) / duration);
    // Rounding down to an even number leaves one or two loops to run: with none done, a limit of
    // 101 skips 100 and a limit of 100 skips 98.
    if (maxLoops >= 0 && loopsDue >= static_cast<double>(maxLoops - s.completedLoops)) {
        // The tween ends in this step: only its last loop or two are left.
        s.completedLoops += (maxLoops - 1 - s.completedLoops) & ~1;
        return;
    }
    const double keep = kMaxLoopsPerStep / 2;
    const double skip = loopsDue - keep;
    // The part of a loop left over. At position 100.5 with a duration of 1, 68 loops are skipped
    // and the position becomes 32.5, so 32 loops still run singly.
    const double rest = std::clamp(static_cast<double>(s.position) - loopsDue * duration, 0.0, duration);
    s.position = static_cast<float>(rest + keep * duration);
    if (maxLoops >= 0) {
        s.completedLoops += static_cast<int32_t>(skip) & ~1;  // fewer than the loops left, so it fits
    } else {
        // An endless tween counts its loops modulo a large even number.
        constexpr double kWrap = 1 << 30;
        // The remainder is taken as a double first, because a huge skip might not fit the integer
        // type.
        const int64_t add = static_cast<int64_t>(std::fmod(skip, kWrap)) & ~int64_t{1};
        s.completedLoops = static_cast<int32_t>((s.completedLoops + add) % (int64_t{1} << 30));
    }
}

void TweenSystem::Step(uint32_t index, TweenState& s, float deltaTime, float unscaledDeltaTime) {
    // Returning here, ahead of the target check, means a paused tween is not ended for a lost
    // object until it plays again.
    if (s.flags & kPaused) return;
    TweenExtra& e = Extra(index);
    Object* target = nullptr;
    if (e.targetGeneration) {
        target = detail::ObjectTable::Lookup(e.targetIndex, e.targetGeneration);
        if (!target) {  // the bound object is gone: end quietly
            Kill(index);
            return;
        }
    }
    float step = ((s.flags & kUnscaled) ? unscaledDeltaTime : deltaTime) * s.timeScale;
    if (s.delayLeft > 0.0f) {
        s.delayLeft -= step;
        if (s.delayLeft > kTimeEpsilon) return;
        // Time beyond the delay goes to the tween: a delay of 0.1 s and a step of 0.25 s leave
        // 0.15 s to run.
        step = std::max(0.0f, -s.delayLeft);
        s.delayLeft = 0.0f;
    }
    const uint32_t generation = e.generation;
    // Placed after the delay, so the start values are those the target has when motion begins.
    if (!(s.flags & kStarted)) {
        s.flags |= kStarted;
        Startup(s, e, target);
    }
    s.position += step;
    // Frame times summed in floats fall a hair short of round durations; a
    // tween of 1 s at 60 frames per second ends on the 60th frame.
    const float endTime = s.duration - kTimeEpsilon;
    const int maxLoops = s.loops < 0 ? -1 : std::max(1, s.loops);
    if (s.duration > 0.0f && s.position >= kMaxLoopsPerStep * s.duration) SkipLoops(s, maxLoops);
    // Each pass finishes one loop, so a long frame may run several: position 2.5 with a duration
    // of 1 completes two loops and leaves 0.5.
    while (s.position >= endTime) {
        // Read before the count goes up, because the parity of the loops already done gives the
        // direction of the leg now ending.
        bool backward = s.loopType == LoopType::Yoyo && (s.completedLoops & 1);
        s.completedLoops++;
        if (maxLoops >= 0 && s.completedLoops >= maxLoops) {
            Finish(index, s, e, target, backward);
            return;
        }
        // The loop may end a hair early because of the tolerance, and the difference must not
        // become a negative position.
        s.position = std::max(0.0f, s.position - s.duration);
        // The value is set to the end of the leg only if a callback will look at it; otherwise the
        // write after the loop would replace it anyway.
        if (e.onStep) {
            ApplyAt(s, e, target, s.duration, backward);
            e.onStep();
            if (e.generation != generation) return;
            // The callback may have destroyed or relinked the object, so the earlier pointer can
            // no longer be relied on.
            if (e.targetGeneration) {
                target = detail::ObjectTable::Lookup(e.targetIndex, e.targetGeneration);
                if (!target) {
                    Kill(index);
                    return;
                }
            }
        }
        // Comes after the step callback, which should see the end of the old leg, and before the
        // next leg is applied.
        if (s.loopType == LoopType::Incremental) Increment(s, e);
        if (s.duration <= 0.0f) {  // an endless zero-length tween loops once per frame
            s.position = 0.0f;
            break;
        }
    }
    bool backward = s.loopType == LoopType::Yoyo && (s.completedLoops & 1);
    ApplyAt(s, e, target, s.position, backward);
    // Nothing here touches the tween after this call, so no generation check is needed if the
    // callback kills it.
    if (e.onUpdate) e.onUpdate();
}

// Steps the tweens and closes gaps in the list in the same walk. The write position w never passes
// i, so unread entries are not overwritten: if the second of four tweens dies, the last two move
// up and the order is kept.
void TweenSystem::Advance(float deltaTime, float unscaledDeltaTime) {
    const size_t n = active_.size();
    size_t w = 0;
    uint32_t* active = active_.data();
    for (size_t i = 0; i < n; ++i) {
        uint32_t index = active[i];
        TweenState& s = State(index);
        // The common case inline: a started float tween with its callback in
        // the hot line, mid-loop, nothing else attached.
        if (s.flags == (kAlive | kStarted) && s.slowFlags == 0 && s.kind == TweenKind::Float && s.onFloat) {
            // Comparing the flags for equality rules out paused, unscaled, relative and curve
            // tweens at once. No delay can be left either, since a tween starts only when its
            // delay is over.
            float p = s.position + deltaTime * s.timeScale;
            // The position is stored only if the loop does not end in this frame. Otherwise
            // nothing has changed yet, and Step adds the same time itself.
            if (p < s.duration - kTimeEpsilon) {
                s.position = p;
                float x = p / s.duration;
                if (s.loopType == LoopType::Yoyo && (s.completedLoops & 1)) x = 1.0f - x;
                float f = EaseValueInline(s.ease, x);
                s.onFloat(s.from0 + (s.to0 - s.from0) * f);
                active = active_.data();  // the callback may have started tweens
                // Read again because the callback may have killed this tween.
                if (s.flags & kAlive)
                    active[w++] = index;
                else
                    Release(index);
                continue;
            }
        }
        // A tween killed since the last pass skips its step and is released just below.
        if (s.flags & kAlive) Step(index, s, deltaTime, unscaledDeltaTime);
        active = active_.data();
        if (s.flags & kAlive)
            active[w++] = index;
        else
            Release(index);
    }
    // Tweens started by callbacks during the pass follow in start order.
    for (size_t i = n; i < active_.size(); ++i) active_[w++] = active_[i];
    // Cuts off the leftover entries. A tween both started and killed during this pass is still
    // listed and is released in the next one.
    active_.resize(w);
}

}  // namespace engine
