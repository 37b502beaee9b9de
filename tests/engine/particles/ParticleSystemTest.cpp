/*
 * Drives particle systems through a real World and checks what can be seen from outside: counts,
 * positions, velocities, sizes and the playing and alive states. The fixture's tests set a
 * system's fields, start it with Play or Emit, advance the world's clock and read the result back.
 * Emit puts particles in the pool at once, while bursts and streams need the world to step after
 * Play. Expected numbers come from rates, times and simple motion formulas, with tolerances where
 * frame boundaries or integration blur them. The last test skips the fixture and loads a system
 * from scene text, once valid and once full of faults.
 */
#include "engine/particles/ParticleSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "scenefile/SceneLoader.h"
#include "support/AllocationCounter.h"

namespace engine {
namespace {

struct Particles : ::testing::Test {
    World world;
    // Speed is zeroed so that particles stay where they were born unless a test asks for motion;
    // position checks such as the trail's even spacing depend on that.
    ParticleSystem& Make(const std::string& name, Transform* parent = nullptr) {
        GameObject& go = world.CreateGameObject(name, parent);
        auto& system = go.AddComponent<ParticleSystem>();
        system.mesh = std::make_shared<Mesh>();
        system.speed = {0, 0};
        return system;
    }
};

TEST_F(Particles, BurstsComeAtTheirTimesAndLiveTheirLives) {
    ParticleSystem& burst = Make("Confetti");
    burst.burstCount = 10;
    burst.burstCycles = 3;
    burst.burstInterval = 0.5f;
    // Bursts fall at 0, 0.5 and 1.0 s, so a duration of 1.05 s just leaves room for the third and
    // ends soon after it.
    burst.duration = 1.05f;
    burst.lifetime = {1, 1};
    burst.Play();
    world.Step();
    EXPECT_EQ(burst.ParticleCount(), 10);
    world.RunSeconds(0.7);  // the second burst at 0.5 s
    EXPECT_EQ(burst.ParticleCount(), 20);
    world.RunSeconds(0.4);  // the third at 1.0 s; the first have lived their second
    // Still 20, but not the same 20: at about 1.1 s the first ten have expired and the third ten
    // have replaced them. Only the emitted count tells the two cases apart.
    EXPECT_EQ(burst.ParticleCount(), 20);
    EXPECT_EQ(burst.EmittedCount(), 30);
    EXPECT_FALSE(burst.IsPlaying());  // the cycle is over
    // Playing covers emission and alive covers remaining particles too, so a finished cycle stays
    // alive until its last burst, born at 1.0 s, dies at about 2.0 s.
    EXPECT_TRUE(burst.IsAlive());
    world.RunSeconds(1.0);
    EXPECT_EQ(burst.ParticleCount(), 0);
    EXPECT_FALSE(burst.IsAlive());

    // A stream: 30 a second over each one-second cycle, again and again.
    ParticleSystem& stream = Make("Stream");
    stream.rateOverTime = 30;
    stream.looping = true;
    // Five seconds outlasts the three this part runs, so nothing expires and the live count can be
    // compared with the emitted count at the end.
    stream.lifetime = {5, 5};
    stream.Play();
    world.RunSeconds(2.0);
    EXPECT_NEAR(static_cast<double>(stream.EmittedCount()), 60.0, 1.0);
    EXPECT_TRUE(stream.IsPlaying());
    // Stop ends emission only: the emitted total stays near 60 through another second and the
    // particles already born live on.
    stream.Stop();
    world.RunSeconds(1.0);
    EXPECT_NEAR(static_cast<double>(stream.EmittedCount()), 60.0, 1.0);
    EXPECT_EQ(stream.ParticleCount(), static_cast<int>(stream.EmittedCount()));  // all still alive
}

TEST_F(Particles, ThePoolKeepsItsSizeAndSteadyPlayAllocatesNothing) {
    ParticleSystem& burst = Make("Burst");
    burst.maxParticles = 8;
    burst.burstCount = 20;
    burst.lifetime = {0.5f, 0.5f};
    burst.colors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}};
    burst.Play();
    world.Step();
    EXPECT_EQ(burst.ParticleCount(), 8);
    EXPECT_EQ(burst.EmittedCount(), 20);  // the pool's overflow counted, never grown
    world.RunSeconds(1.0);
    // The baseline is read after one full play and after its half-second particles have died, so
    // allocations made while setting up or first playing are not counted against the replays.
    const long before = AllocationCount();
    for (int i = 0; i < 5; ++i) {
        burst.Play();
        // Shorter than the 0.5 s lifetime, so each replay after the first begins while the
        // previous play's particles are not yet due to expire.
        world.RunSeconds(0.4);
    }
    EXPECT_EQ(AllocationCount(), before);
    // The total runs on across plays and includes particles the full pool had no room for: 20 from
    // the first play plus 5 times 20.
    EXPECT_EQ(burst.EmittedCount(), 120);
}

// Each shape starts its particles where it says, in the emitter's own space
// (turned and placed with it, offset by `origin`), and sends them its way.
TEST_F(Particles, ShapesStartAndAimWhereTheySay) {
    struct Case {
        ParticleShape shape;
        bool turned;
    } cases[] = {{ParticleShape::Point, false},     {ParticleShape::Sphere, false},
                 {ParticleShape::Hemisphere, true}, {ParticleShape::Cone, false},
                 {ParticleShape::Cone, true},       {ParticleShape::Ring, false},
                 {ParticleShape::Box, true}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.shape));
        SCOPED_TRACE(c.turned ? "turned" : "upright");
        ParticleSystem& system = Make("Shape" + std::to_string(n++));
        Transform& t = system.GetTransform();
        t.SetPosition({5, 1, -2});
        // The axis is slanted, so the turn mixes the axes; a start point or direction left in
        // world space would fail the local checks below.
        if (c.turned) t.SetRotation(Quaternion::AngleAxis(70, Vector3{1, 0, 0.5f}.Normalized()));
        system.shape = c.shape;
        system.origin = {0, 0.5f, 0};
        system.radius = 2;
        system.angle = 20;
        system.boxSize = {1, 2, 3};
        system.speed = {1, 3};
        system.maxParticles = 300;
        // Emitted without Play or a world step, so the positions read below are the starting
        // points, before any motion.
        system.Emit(300);
        ASSERT_EQ(system.ParticleCount(), 300);
        const float cosAngle = std::cos(20 * Mathf::kDeg2Rad);
        for (const Particle& p : system.Particles()) {
            // Undoes the emitter's placement and turn, then its offset, leaving the start point
            // relative to the shape's own centre.
            const Vector3 local = t.InverseTransformPoint(p.position) - system.origin;
            const Vector3 way = t.InverseTransformDirection(p.velocity);
            const float speed = way.Magnitude();
            ASSERT_GE(speed, 1 - 1e-4f);
            ASSERT_LE(speed, 3 + 1e-4f);
            // The lower speed bound asserted above keeps this division away from zero.
            const Vector3 dir = way / speed;
            const float radial = std::hypot(local.x, local.z);
            switch (c.shape) {
                case ParticleShape::Point:
                    ASSERT_LT(local.Magnitude(), 1e-4f);
                    break;
                case ParticleShape::Sphere:
                case ParticleShape::Hemisphere:
                    ASSERT_LE(local.Magnitude(), 2 + 1e-4f);
                    // A non-negative dot product means the particle heads to the same side of the
                    // centre as it started on, never back through it.
                    ASSERT_GE(Vector3::Dot(local, dir), -1e-4f);  // outwards
                    if (c.shape == ParticleShape::Hemisphere) {
                        ASSERT_GE(dir.y, -1e-4f);
                    }
                    break;
                case ParticleShape::Cone:
                    ASSERT_NEAR(local.y, 0, 1e-4f);
                    ASSERT_LE(radial, 2 + 1e-4f);
                    // Directions lie within 20 degrees of the emitter's up axis. A smaller tilt
                    // has a larger cosine, so the limit is a lower bound of about 0.94.
                    ASSERT_GE(dir.y, cosAngle - 1e-4f);
                    break;
                case ParticleShape::Ring:
                    // Unlike the cone, which fills its disc and its angle, the ring starts on the
                    // rim itself and tilts by the full angle, so both checks are equalities.
                    ASSERT_NEAR(radial, 2, 1e-3f);
                    ASSERT_NEAR(dir.y, cosAngle, 1e-3f);
                    ASSERT_GT(local.x * dir.x + local.z * dir.z, 0);  // up and outwards
                    break;
                case ParticleShape::Box:
                    // The box is centred on the origin, so each limit is half of boxSize: 1, 2, 3
                    // gives 0.5, 1, 1.5.
                    ASSERT_LE(std::fabs(local.x), 0.5f + 1e-4f);
                    ASSERT_LE(std::fabs(local.y), 1.0f + 1e-4f);
                    ASSERT_LE(std::fabs(local.z), 1.5f + 1e-4f);
                    ASSERT_GE(dir.y, cosAngle - 1e-4f);
                    break;
            }
        }
    }
}

TEST_F(Particles, TheyFallSlowShrinkAndSway) {
    ParticleSystem& system = Make("Falling");
    system.lifetime = {1, 1};
    system.gravity = 10;
    system.sizeOverLifetime.keys = {{0, 1, -1, -1}, {1, 0, -1, -1}};
    system.size = {0.5f, 0.5f};
    system.Emit(1);
    world.RunSeconds(0.5);
    ASSERT_EQ(system.ParticleCount(), 1);
    Particle p = system.Particles()[0];
    // From rest under gravity 10 for 0.5 s: velocity is -10 * 0.5 = -5 and height is -10 * 0.5 *
    // 0.5 / 2 = -1.25. The tolerance absorbs the frame-by-frame integration.
    EXPECT_NEAR(p.velocity.y, -5.0f, 0.1f);
    EXPECT_NEAR(p.position.y, -1.25f, 0.1f);
    // Halfway through its one-second life the curve gives about 0.5, which scales the starting
    // size of 0.5 to 0.25.
    EXPECT_NEAR(system.SizeOf(p), 0.25f, 0.02f);

    // Drag halves the speed in about 0.7 s; sway drifts it sideways, each
    // piece its own way, without changing its fall.
    ParticleSystem& drifting = Make("Drifting");
    drifting.speed = {4, 4};
    drifting.shape = ParticleShape::Cone;
    // A zero angle sends every piece straight up, so the whole speed of 4 is vertical and the
    // velocity check below sees drag alone: 4 * exp(-0.7) is about 2.
    drifting.angle = 0;
    drifting.drag = 1;
    drifting.sway = 1;
    drifting.lifetime = {5, 5};
    drifting.Emit(20);
    world.RunSeconds(0.7);
    std::vector<float> xs;
    for (const Particle& q : drifting.Particles()) {
        EXPECT_NEAR(q.velocity.y, 2.0f, 0.1f);
        xs.push_back(q.position.x);
    }
    const auto [least, most] = std::minmax_element(xs.begin(), xs.end());
    EXPECT_GT(*most - *least, 0.2f);
}

// A trail: particles owed to the way the emitter moved lie along that way,
// so a fast emitter leaves an even line; one standing still leaves nothing.
TEST_F(Particles, TrailsLieAlongTheWayTheEmitterMoved) {
    ParticleSystem& trail = Make("Trail");
    trail.rateOverDistance = 2;
    trail.looping = true;
    trail.lifetime = {10, 10};
    trail.maxParticles = 100;
    trail.Play();
    for (int frame = 1; frame <= 10; ++frame) {
        // The move comes before the step, so that step finds one unit travelled and owes two
        // particles for it; ten frames make the 20 expected below.
        trail.GetTransform().SetPosition({static_cast<float>(frame), 0, 0});  // 60 units a second
        world.Step();
    }
    ASSERT_EQ(trail.ParticleCount(), 20);
    std::vector<float> xs;
    for (const Particle& p : trail.Particles()) xs.push_back(p.position.x);
    // Sorted because the spacing check compares neighbours along the path, whatever order the pool
    // holds them in.
    std::sort(xs.begin(), xs.end());
    EXPECT_GT(xs.front(), 0.0f);
    EXPECT_LE(xs.back(), 10.0f + 1e-4f);
    // Two particles a unit means gaps of 0.5, and the gap must also hold across frame boundaries,
    // where one frame's share meets the next.
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 0.5f, 1e-3f);
    // The trail is still playing and its particles live ten seconds, so an unchanged count shows
    // that standing still neither adds nor loses any.
    world.RunSeconds(1.0);
    EXPECT_EQ(trail.ParticleCount(), 20);
}

TEST_F(Particles, PlayReachesTheSystemsBelowAndDeactivatingClears) {
    ParticleSystem& root = Make("Effect");
    ParticleSystem& child = Make("Sparks", &root.GetTransform());
    ParticleSystem& hidden = Make("Hidden", &child.GetTransform());
    hidden.GetGameObject().SetActive(false);
    for (ParticleSystem* s : {&root, &child, &hidden}) {
        s->burstCount = 5;
        s->lifetime = {3, 3};
    }
    child.startDelay = 0.5f;
    root.Play();
    // A system waiting out its start delay already counts as playing, though it has no particles
    // until the delay ends.
    EXPECT_TRUE(child.IsPlaying());
    EXPECT_FALSE(hidden.IsPlaying());
    world.RunSeconds(0.25);
    EXPECT_EQ(root.ParticleCount(), 5);
    EXPECT_EQ(child.ParticleCount(), 0);  // its delay
    world.RunSeconds(0.5);
    EXPECT_EQ(child.ParticleCount(), 5);
    EXPECT_EQ(hidden.ParticleCount(), 0);

    root.Stop();
    root.Play();
    // Clear comes after Play to show that it drops particles, the child's included, without
    // cancelling the play just begun. Had the old ones survived, their three-second lives would
    // lift the later total above 10.
    root.Clear();
    EXPECT_EQ(root.ParticleCount() + child.ParticleCount(), 0);
    world.RunSeconds(1.0);
    EXPECT_EQ(root.ParticleCount() + child.ParticleCount(), 10);  // the new play's bursts
    root.GetGameObject().SetActive(false);
    EXPECT_FALSE(root.IsAlive());
    // Only the root was switched off, yet the child below it loses its particles as well.
    EXPECT_EQ(child.ParticleCount(), 0);
}

// Effects never touch the game's random numbers, and a system draws the same
// particles on every run: its own generator, seeded from its name or `seed`.
TEST_F(Particles, DrawOnTheirOwnRandomNumbers) {
    Random::Seed(42);
    // Records the first number drawn after seeding with 42. Seeding again rewinds the generator,
    // so the same number must come out later if no effect drew one in between.
    const float untouched = Random::Value();
    Random::Seed(42);
    auto emitFrom = [&](const std::string& name, int seed) {
        world.BeginConstruction();  // the seed is set before the system wakes, as a scene sets it
        ParticleSystem& s = Make(name);
        s.seed = seed;
        world.EndConstruction();
        s.shape = ParticleShape::Sphere;
        s.speed = {1, 2};
        s.colors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
        s.Play();
        s.Emit(30);
        std::vector<float> out;
        // Start position, velocity and colour are sampled together, so two runs compare equal only
        // if all three kinds of draw agree.
        for (const Particle& p : s.Particles())
            out.insert(out.end(), {p.position.x, p.velocity.y, p.color.g});
        return out;
    };
    const auto a = emitFrom("Coins", 0), b = emitFrom("Coins", 0), c = emitFrom("Coins", 7);
    // Stepping is included so that updating the live particles, and not just emitting them, is
    // shown to leave the game's generator alone.
    world.RunSeconds(0.5);
    EXPECT_EQ(Random::Value(), untouched);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(ParticleSceneData, TheLoaderChecksEveryField) {
    const char* good = R"({"assets": {"Dot": {"kind": "mesh", "shape": "sphere", "segments": 8}},
      "objects": [{"name": "Fx", "components": [{"type": "ParticleSystem", "mesh": "Dot", "shape": "Ring",
        "lifetime": [0.5, 1], "colors": ["#ff0000", [0, 1, 0]], "sizeOverLifetime": {"keys": [[0, 1], [1, 0]]}}]}]})";
    World world;
    SceneLoadResult r = LoadSceneText(world, good, "scenes/fx.json");
    // Stops here on failure, since the lookup below dereferences the loaded object; the problem
    // text is printed to show why.
    ASSERT_TRUE(r.Ok()) << r.ProblemsText();
    auto* fx = world.FindByPath("/Fx")->GetComponent<ParticleSystem>();
    EXPECT_EQ(fx->shape, ParticleShape::Ring);
    EXPECT_EQ(fx->colors.size(), 2u);

    // One component with five faults: no mesh, an unknown shape, a zero lifetime, an empty pool
    // and a negative box side. All must be reported from a single load, not just the first.
    const char* bad = R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem",
        "shape": "Star", "lifetime": [0, 1], "maxParticles": 0, "boxSize": [1, -2, 1]}]}]})";
    World other;
    SceneLoadResult b = LoadSceneText(other, bad, "scenes/fx.json");
    ASSERT_FALSE(b.Ok());
    const std::string text = b.ProblemsText();
    // Each problem must name the scene file, the object's path and the component's field, so that
    // an author can find the entry.
    for (const char* field : {"ParticleSystem.mesh", "ParticleSystem.shape", "ParticleSystem.lifetime",
                              "ParticleSystem.maxParticles", "ParticleSystem.boxSize"})
        EXPECT_NE(text.find(std::string("scenes/fx.json: /Fx: ") + field), std::string::npos) << field << "\n"
                                                                                              << text;
    EXPECT_NE(text.find("0 is out of range 0.01 to 600"), std::string::npos) << text;
}

}  // namespace
}  // namespace engine
