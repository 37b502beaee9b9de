/*
 * Emits, ages and moves the particles of one component, stepped from LateUpdate. Play, Stop and
 * Clear reach the systems on the object and below it, but each system then runs on its own clock
 * in Simulate, which first advances the living particles and then emits what bursts, time and
 * distance owe. The living ones are the first count_ entries of pool_, in no lasting order, and
 * their positions are in world space, so they stay behind when the emitter moves on.
 */
#include "engine/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"

namespace engine {

PARK_REGISTER_COMPONENT(ParticleSystem);

namespace {

constexpr float kTwoPi = 2.0f * Mathf::kPi;
// The side-to-side drift of a swaying particle turns at about this many
// cycles per second, each particle at its own pace within a third of it.
constexpr float kSwayCyclesPerSecond = 0.9f;

// FNV-1a over the name: a system left unseeded still draws the same
// sequence on every run.
uint64_t SeedOf(const std::string& name) {
    uint64_t h = 1469598103934665603ull;
    // Unsigned arithmetic wraps on overflow, which the hash needs, and unsigned char keeps the
    // result independent of the sign of char.
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The ends may come in either order: (3, 1) draws from the same span as (1, 3).
float Between(RandomGenerator& r, Vector2 range) {
    return r.Range(std::min(range.x, range.y), std::max(range.x, range.y));
}

// An even draw of the height gives an even spread over the sphere, since slices of equal height
// have equal area. A height of 0.6 leaves a circle of radius 0.8.
Vector3 AnyDirection(RandomGenerator& r) {
    const float z = r.Range(-1.0f, 1.0f);
    const float phi = r.Range(0.0f, kTwoPi);
    const float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {s * Mathf::Cos(phi), z, s * Mathf::Sin(phi)};
}

// A direction within `degrees` of +Y, spread evenly over the cap.
Vector3 UpWithin(RandomGenerator& r, float degrees) {
    // The cosine is the lowest height allowed: 0 degrees leaves only straight up, 90 the upper
    // half, 180 the whole sphere.
    const float lowest = Mathf::Cos(Mathf::Clamp(degrees, 0.0f, 180.0f) * Mathf::kDeg2Rad);
    const float y = r.Range(lowest, 1.0f);
    const float phi = r.Range(0.0f, kTwoPi);
    const float s = std::sqrt(std::max(0.0f, 1.0f - y * y));
    return {s * Mathf::Cos(phi), y, s * Mathf::Sin(phi)};
}

// An orientation drawn evenly over every turn (Shoemake).
Quaternion AnyRotation(RandomGenerator& r) {
    // The squares of a and b add up to 1, so the quaternion has unit length but for rounding,
    // which Normalized takes off.
    const float u1 = r.Value(), u2 = r.Range(0.0f, kTwoPi), u3 = r.Range(0.0f, kTwoPi);
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return Quaternion{a * Mathf::Sin(u2), a * Mathf::Cos(u2), b * Mathf::Sin(u3), b * Mathf::Cos(u3)}
        .Normalized();
}

// Every system on `t`'s object and below it, depth first, without a list:
// firing an effect allocates nothing.
template <class F>
void ForEachSystemBelow(Transform& t, F&& fn) {
    GameObject& go = t.GetGameObject();
    for (size_t i = 0; i < go.ComponentCount(); ++i)
        if (&go.ComponentAt(i).Type() == &ParticleSystem::StaticType())  // a final class
            fn(static_cast<ParticleSystem&>(go.ComponentAt(i)));
    // Passed on as an lvalue, not forwarded, because the same callable serves all the children.
    for (Transform* child : t.Children()) ForEachSystemBelow(*child, fn);
}

}  // namespace

// The lower bounds of maxParticles and lifetime are applied again in MakePool and EmitOne, so
// smaller values written by code do no harm there.
void ParticleSystem::RegisterFields(TypeBuilder<ParticleSystem>& t) {
    PARK_FIELD(t, mesh).Required();
    PARK_FIELD(t, maxParticles).Range(1, 4096);
    PARK_FIELD(t, playOnAwake);
    PARK_FIELD(t, looping);
    PARK_FIELD(t, duration).Range(0.01, 3600.0);
    PARK_FIELD(t, startDelay).Range(0.0, 3600.0);
    PARK_FIELD(t, burstCount).Range(0, 4096);
    PARK_FIELD(t, burstCycles).Range(1, 1000);
    PARK_FIELD(t, burstInterval).Range(0.0, 3600.0);
    PARK_FIELD(t, rateOverTime).Range(0.0, 10000.0);
    PARK_FIELD(t, rateOverDistance).Range(0.0, 1000.0);
    PARK_FIELD(t, shape).Names({"Point", "Sphere", "Hemisphere", "Cone", "Ring", "Box"});
    PARK_FIELD(t, origin).Range(-1000.0, 1000.0);
    PARK_FIELD(t, radius).Range(0.0, 1000.0);
    PARK_FIELD(t, angle).Range(0.0, 180.0);
    PARK_FIELD(t, boxSize).Range(0.0, 1000.0);
    PARK_FIELD(t, lifetime).Range(0.01, 600.0);
    PARK_FIELD(t, speed).Range(0.0, 1000.0);
    PARK_FIELD(t, size).Range(0.0, 100.0);
    PARK_FIELD(t, spinSpeed).Range(-36000.0, 36000.0);
    PARK_FIELD(t, colors);
    PARK_FIELD(t, gravity).Range(-1000.0, 1000.0);
    PARK_FIELD(t, drag).Range(0.0, 100.0);
    PARK_FIELD(t, sway).Range(0.0, 100.0);
    PARK_FIELD(t, sizeOverLifetime);
    PARK_FIELD(t, unlit).Range(0.0, 1.0);
    PARK_FIELD(t, seed);
}

// Cheap to call again: it seeds once and resizes only when maxParticles has changed. A replay
// therefore carries on the random sequence instead of repeating it.
void ParticleSystem::MakePool() {
    if (!seeded_) {
        // Through 32 bits first, so a seed of -1 becomes 4294967295 and is not sign-extended to 64
        // bits.
        random_.Seed(seed != 0 ? static_cast<uint64_t>(static_cast<uint32_t>(seed)) : SeedOf(Name()));
        seeded_ = true;
    }
    const auto capacity = static_cast<size_t>(std::max(1, maxParticles));
    if (pool_.size() != capacity) {
        pool_.resize(capacity);
        // count_ must not pass the pool's size, as the loops index by it: 100 living particles in
        // a pool cut to 40 leave the first 40.
        count_ = std::min(count_, capacity);
    }
}

void ParticleSystem::Awake() {
    MakePool();
    lastPosition_ = GetTransform().Position();
}

// Play also starts active systems below this one, even where their own playOnAwake is off.
void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

// Drops this system's particles at once, where Stop would let them live out.
void ParticleSystem::OnDisable() {
    playing_ = false;
    count_ = 0;
}

// Restarts the clocks but keeps particles still in flight; call Clear first for an empty start.
void ParticleSystem::Play() {
    ForEachSystemBelow(GetTransform(), [](ParticleSystem& s) {
        if (!s.GetGameObject().ActiveInHierarchy()) return;
        s.MakePool();  // the pool follows a changed maxParticles
        s.playing_ = true;
        // The clock runs up from below zero: a delay of 2 starts it at -2, and Simulate emits
        // nothing until it reaches 0.
        s.cycleTime_ = -s.startDelay;
        s.burstsDone_ = 0;
        s.rateCarry_ = 0.0f;
        s.distanceCarry_ = 0.0f;
        // Simulate does not follow the object while at rest, so without this a trail would be owed
        // for the way moved since the last effect.
        s.lastPosition_ = s.GetTransform().Position();
    });
}

void ParticleSystem::Stop() {
    ForEachSystemBelow(GetTransform(), [](ParticleSystem& s) { s.playing_ = false; });
}

void ParticleSystem::Clear() {
    ForEachSystemBelow(GetTransform(), [](ParticleSystem& s) { s.count_ = 0; });
}

// A playing system counts even with no particles out, as during its start delay.
bool ParticleSystem::IsAlive() const {
    bool alive = false;
    ForEachSystemBelow(GetTransform(),
                       [&alive](const ParticleSystem& s) { alive = alive || s.playing_ || s.count_ > 0; });
    return alive;
}

// The curve is read by the share of life spent: age 1 of 4 reads it at 0.25. Values below zero
// count as zero.
float ParticleSystem::SizeOf(const Particle& p) const {
    if (sizeOverLifetime.Empty()) return p.size;
    const float t = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
    return p.size * std::max(0.0f, sizeOverLifetime.Evaluate(t));
}

// Worked out from the age each time, so rounding does not build up over frames: a spinSpeed of 90
// at age 2 gives an angle of 180.
Quaternion ParticleSystem::RotationOf(const Particle& p) const {
    if (p.spinSpeed == 0.0f) return p.rotation;
    return Quaternion::AngleAxis(p.spinSpeed * p.age, p.spinAxis) * p.rotation;
}

// Works on a stopped system too: Simulate keeps running while particles are left.
void ParticleSystem::Emit(int count) {
    MakePool();  // the pool follows a changed maxParticles
    for (int i = 0; i < count; ++i) EmitOne({});
}

void ParticleSystem::EmitOne(Vector3 worldOffset) {
    // Counted before the check for room, so emitted_ includes dropped particles.
    ++emitted_;
    if (count_ >= pool_.size()) return;  // the pool is full: dropped
    // The order of the draws below is part of a seeded effect's look; adding or moving one changes
    // all that follow.
    RandomGenerator& r = random_;
    Vector3 from = origin, direction{0, 1, 0};
    switch (shape) {
        case ParticleShape::Point:
            direction = AnyDirection(r);
            break;
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            direction = AnyDirection(r);
            if (shape == ParticleShape::Hemisphere) direction.y = std::fabs(direction.y);
            // Evenly through the ball: the cube root spreads them by volume.
            from += direction * (radius * Mathf::Cbrt(r.Value()));
            break;
        }
        case ParticleShape::Cone: {
            // The square root spreads them evenly over the disc: a draw of 0.25 lands at half the
            // radius, which encloses a quarter of the area.
            const float phi = r.Range(0.0f, kTwoPi), d = radius * std::sqrt(r.Value());
            from += Vector3{d * Mathf::Cos(phi), 0.0f, d * Mathf::Sin(phi)};
            direction = UpWithin(r, angle);
            break;
        }
        case ParticleShape::Ring: {
            // The angle leans outwards from +Y: 0 sends particles straight up, 90 flat away from
            // the centre.
            const float phi = r.Range(0.0f, kTwoPi), tilt = angle * Mathf::kDeg2Rad;
            from += Vector3{radius * Mathf::Cos(phi), 0.0f, radius * Mathf::Sin(phi)};
            direction = {Mathf::Sin(tilt) * Mathf::Cos(phi), Mathf::Cos(tilt),
                         Mathf::Sin(tilt) * Mathf::Sin(phi)};
            break;
        }
        case ParticleShape::Box:
            from += Vector3{r.Range(-0.5f, 0.5f) * boxSize.x, r.Range(-0.5f, 0.5f) * boxSize.y,
                            r.Range(-0.5f, 0.5f) * boxSize.z};
            direction = UpWithin(r, angle);
            break;
    }
    const Transform& t = GetTransform();
    Particle& p = pool_[count_++];
    p.position = t.TransformPoint(from) + worldOffset;
    // Normalized, so that `speed` alone sets the pace, whatever the transform does to the
    // direction's length.
    p.velocity = t.TransformDirection(direction).Normalized() * Between(r, speed);
    p.rotation = AnyRotation(r);
    p.spinAxis = AnyDirection(r);
    p.spinSpeed = Between(r, spinSpeed);
    p.size = Between(r, size);
    p.age = 0.0f;
    p.lifetime = std::max(0.01f, Between(r, lifetime));
    p.swayPhase = r.Range(0.0f, kTwoPi);
    p.color = colors.empty() ? Color::White()
                             : colors[static_cast<size_t>(r.Range(0, static_cast<int>(colors.size())))];
}

void ParticleSystem::Advance(float seconds) {
    // Drag 2 over 0.1 seconds keeps 0.8 of the velocity. The floor at zero stops a strong drag or
    // a long step from turning it round.
    const float keep = std::max(0.0f, 1.0f - drag * seconds);
    for (size_t i = 0; i < count_;) {
        Particle& p = pool_[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            p = pool_[--count_];  // the last one takes its place
            // The index stays put, as the particle just moved here has not been advanced yet.
            continue;
        }
        p.velocity.y -= gravity * seconds;
        p.velocity *= keep;
        // Sway goes into this copy only, so it neither builds up in the velocity nor is worn down
        // by drag.
        Vector3 step = p.velocity;
        if (sway > 0.0f) {
            // Each particle its own pace: a flat piece of paper rocking down.
            const float pace = kSwayCyclesPerSecond * (1.0f + 0.33f * Mathf::Sin(p.swayPhase * 3.0f));
            const float phase = p.swayPhase + p.age * pace * kTwoPi;
            step += Vector3{Mathf::Cos(phase), 0.0f, Mathf::Sin(phase)} * sway;
        }
        p.position += step * seconds;
        ++i;
    }
}

void ParticleSystem::Simulate(float seconds) {
    if (seconds <= 0.0f || (!playing_ && count_ == 0)) return;  // at rest: most systems, most frames
    // Before emission, so that new particles start at age 0 and find the slots of those that just
    // died.
    Advance(seconds);
    const Vector3 here = GetTransform().Position();
    if (playing_) {
        const float before = cycleTime_;
        cycleTime_ += seconds;
        if (cycleTime_ >= 0.0f) {
            // The part of this step inside the cycle: going from -0.05 to 0.15 counts 0.15 seconds
            // of rate.
            const float from = std::max(0.0f, before), to = std::min(cycleTime_, duration);
            // Bursts whose time has come.
            while (burstCount > 0 && burstsDone_ < burstCycles &&
                   static_cast<float>(burstsDone_) * burstInterval <= cycleTime_) {
                // A long step catches up: with an interval of 0.5 and none done, a clock at 1.1
                // fires the bursts of 0, 0.5 and 1.0.
                Emit(burstCount);
                ++burstsDone_;
            }
            if (to > from) {
                // The fraction waits for the next step: 25 per second over 0.1 seconds owes 2.5,
                // so two go out and 0.5 is carried.
                rateCarry_ += rateOverTime * (to - from);
                for (; rateCarry_ >= 1.0f; rateCarry_ -= 1.0f) EmitOne({});
                // A trail: the particles owed to the way moved lie along it.
                const Vector3 moved = here - lastPosition_;
                const float owed = rateOverDistance * moved.Magnitude();
                if (owed > 0.0f) {
                    const float start = distanceCarry_;
                    distanceCarry_ += owed;
                    for (float k = 1.0f; k <= distanceCarry_; k += 1.0f) {
                        // With 0.4 carried and 2 owed, particles fall at 0.3 and 0.8 of the way.
                        // EmitOne starts from the present position, hence the offset back by along
                        // - 1.
                        const float along = (k - start) / owed;  // of the way from the last position
                        EmitOne(moved * (along - 1.0f));
                    }
                    distanceCarry_ -= std::floor(distanceCarry_);
                }
            }
            if (cycleTime_ >= duration) {
                if (looping) {
                    // The overshoot is kept, so loops do not slip: 2.1 in a cycle of 2 goes on
                    // from 0.1. The start delay is not repeated.
                    cycleTime_ -= duration;
                    burstsDone_ = 0;
                } else {
                    playing_ = false;
                }
            }
        }
    }
    // Also kept up during the start delay, so movement in that time owes no trail.
    lastPosition_ = here;
}

void ParticleSystem::LateUpdate() {
    Simulate(GetWorld().GetTime().deltaTime);
}

}  // namespace engine
