#pragma once
// Particles: small meshes thrown out of a point, a sphere, a cone, a ring or
// a box, flying under gravity and air drag, spinning, swaying as they fall
// (confetti) and shrinking as their lives end. What they look like is scene
// data: a system emits a burst when it plays (repeated a few times if asked),
// a stream over its duration, or a trail behind an emitter that moves.
//
// A system keeps a fixed pool of maxParticles, made when it wakes; emitting
// into a full pool drops the newcomers, so a steady frame allocates nothing.
// Particles live in world space: an emitter moved after a burst leaves the
// burst where it was. The renderer draws each particle as its mesh in its
// colour, opaque, joining the scene's instanced draw of that geometry (a
// particle of a shape the scene already shows costs no draw call); fading is
// by size, never by transparency. Headless runs simulate the same particles
// and draw nothing. Each system draws its random numbers from a generator of
// its own, never from the game's.
//
// Use (a burst over a ride just bought):
//   effect.GetTransform().SetPosition(ride.Position());
//   effect.Play();  // and every system below it
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/graphics/Mesh.h"
#include "engine/runtime/AnimationCurve.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Random.h"

namespace engine {

// Where particles start (in the emitter's own space, its +Y up) and which
// way they fly.
enum class ParticleShape {
    Point,       // from the centre, every way
    Sphere,      // from inside the radius, outwards
    Hemisphere,  // the upper half of the sphere
    Cone,        // from a disc of the radius, up within `angle` of +Y
    Ring,        // from the circle of the radius, up and outwards by `angle`
    Box,         // from inside boxSize, up within `angle` of +Y
};

struct Particle {
    Vector3 position;     // world units
    Vector3 velocity;     // world units per second
    Quaternion rotation;  // at birth
    Vector3 spinAxis{0, 1, 0};
    float spinSpeed = 0;  // degrees per second about spinAxis
    float size = 1;       // at birth, world units (the mesh's own size times this)
    float age = 0;        // seconds
    float lifetime = 1;   // seconds
    float swayPhase = 0;  // radians
    Color color;
};

class ParticleSystem final : public Behaviour {
    PARK_COMPONENT(ParticleSystem, Behaviour)

public:
    // ---- scene data
    std::shared_ptr<Mesh> mesh;  // what each particle is drawn as
    int maxParticles = 64;       // the pool
    bool playOnAwake = false;
    bool looping = false;           // cycles of `duration` until stopped
    float duration = 1.0f;          // seconds of one cycle
    float startDelay = 0.0f;        // seconds from Play to the first cycle
    int burstCount = 0;             // particles at the start of a cycle...
    int burstCycles = 1;            // ...this many times...
    float burstInterval = 0.2f;     // ...seconds apart
    float rateOverTime = 0.0f;      // particles per second during a cycle
    float rateOverDistance = 0.0f;  // particles per world unit the emitter moves during a cycle (trails)
    ParticleShape shape = ParticleShape::Point;
    Vector3 origin;                   // the shape's centre in the emitter's own space
    float radius = 0.5f;              // world units (sphere, cone, ring)
    float angle = 25.0f;              // degrees (cone, ring, box)
    Vector3 boxSize{1, 1, 1};         // world units (box)
    Vector2 lifetime{1.0f, 1.0f};     // seconds, least and most
    Vector2 speed{1.0f, 2.0f};        // world units per second, least and most
    Vector2 size{0.1f, 0.2f};         // world units, least and most
    Vector2 spinSpeed{0.0f, 0.0f};    // degrees per second, least and most
    std::vector<Color> colors;        // each particle takes one (white when empty)
    float gravity = 0.0f;             // world units per second squared, downwards
    float drag = 0.0f;                // share of the speed lost per second
    float sway = 0.0f;                // world units per second of side-to-side drift (confetti)
    AnimationCurve sizeOverLifetime;  // size factor by age / lifetime; empty: 1 throughout
    float unlit = 0.0f;               // 0 lit like the scene, 1 its flat colour (sparkles)
    int seed = 0;                     // the random sequence; 0 takes one from the object's name
    static void RegisterFields(TypeBuilder<ParticleSystem>& t);

    // Starts emitting from the start of a cycle (again, when it plays
    // already: particles alive stay). Also plays every system below this
    // object. Does nothing on an object that is not active.
    void Play();
    // Stops emitting, here and below; the particles alive live out their lives.
    void Stop();
    // Removes every particle, here and below.
    void Clear();
    // Emits `count` particles now from the emitter's shape (playing or not).
    void Emit(int count);

    bool IsPlaying() const { return playing_; }
    // Playing, or particles alive, here or below.
    bool IsAlive() const;
    int ParticleCount() const { return static_cast<int>(count_); }
    std::span<const Particle> Particles() const { return {pool_.data(), count_}; }
    // Particles emitted since the system woke, those the full pool dropped included.
    int64_t EmittedCount() const { return emitted_; }
    // A particle's size and turn now.
    float SizeOf(const Particle& p) const;
    Quaternion RotationOf(const Particle& p) const;

    // Advances the particles and the emission by seconds of game time (the
    // frame does it in LateUpdate, after whatever the emitter follows has moved).
    void Simulate(float seconds);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void MakePool();
    // One particle from the shape, moved by `worldOffset` (along a trail).
    void EmitOne(Vector3 worldOffset);
    void Advance(float seconds);

    std::vector<Particle> pool_;
    size_t count_ = 0;
    bool playing_ = false;
    float cycleTime_ = 0.0f;  // seconds into the cycle; negative during the start delay
    int burstsDone_ = 0;
    float rateCarry_ = 0.0f;      // part of a particle owed to the rate
    float distanceCarry_ = 0.0f;  // likewise to the distance moved
    Vector3 lastPosition_;
    int64_t emitted_ = 0;
    RandomGenerator random_;
    bool seeded_ = false;
};

}  // namespace engine
