// Cost of one fixed physics step in the two loads the park puts on it: the
// keeper walking over a field of 100 zones, and 20 limp figures thrown off a
// ride. The raw baselines step the same bodies in plain Bullet, without our
// exact trigger pass (zones there are contact-less objects read from the
// contact manifolds, the usual way), so the difference is the pass's cost.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench_figures.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "physics/PhysicsWorld.h"
#include "raw_bullet.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;
constexpr int kZoneRows = 10;
constexpr float kZoneSpacing = 4.0f;
constexpr float kKeeperRadius = 0.5f;
constexpr float kBounds = 20.0f;
constexpr int kFigures = 20;
constexpr int kStepsPerThrow = 150;  // 3 s: the figures are still tumbling

// Zones are numbered along X first, then Z, and subtracting 4.5 centres the ten by ten grid on the
// origin: zone 0 is at (-18, 1, -18), zone 37 at (10, 1, -6), zone 99 at (18, 1, 18). Zones are 2
// wide and 4 apart, so a gap of 2 separates neighbours.
Vector3 ZoneCenter(int i) {
    return {(static_cast<float>(i % kZoneRows) - 4.5f) * kZoneSpacing, 1.0f,
            (static_cast<float>(i / kZoneRows) - 4.5f) * kZoneSpacing};
}

// Whether the upright keeper capsule at (x, z) overlaps a 2 x 2 zone, and how
// far from the boundary that decision is (world units).
bool KeeperInZone(Vector3 keeper, Vector3 zone, float* margin) {
    // dx and dz are how far the keeper's axis lies outside the square on each side, 0 when within
    // it, so their length is the distance to the nearest edge or corner. An axis 1.3 and 1.4 from
    // the centre gives 0.3, 0.4 and d = 0.5: just touching, not counted as inside, margin 0.
    // Height can be left out because a keeper standing at y = 1 has its full-width section within
    // the zone's 0 to 2.
    float dx = std::max(std::fabs(keeper.x - zone.x) - 1.0f, 0.0f);
    float dz = std::max(std::fabs(keeper.z - zone.z) - 1.0f, 0.0f);
    float d = std::sqrt(dx * dx + dz * dz);
    *margin = std::fabs(d - kKeeperRadius);
    return d < kKeeperRadius;
}

// The keeper's walk: a diagonal bounce inside the zone field.
void Steer(Vector3 position, Vector3& velocity) {
    // The sign is forced, not flipped. The keeper can still be past the bound on the next step,
    // and a second flip would send it outward again.
    if (position.x > kBounds) velocity.x = -std::fabs(velocity.x);
    if (position.x < -kBounds) velocity.x = std::fabs(velocity.x);
    if (position.z > kBounds) velocity.z = -std::fabs(velocity.z);
    if (position.z < -kBounds) velocity.z = std::fabs(velocity.z);
}

// Counts steps in which reported zone membership disagrees with the exact
// geometry (boundary grazes within 1e-3 units are not counted).
struct LatenessMeter {
    // Membership carried from step to step. It starts as outside everywhere, which is true of the
    // keeper's starting point, and the scene must bring it up to date before calling Check.
    std::vector<bool> reported = std::vector<bool>(kZoneRows * kZoneRows, false);
    // Counted per zone: a step in which two zones disagree adds 2.
    int64_t lateSteps = 0;
    int64_t transitions = 0;
    void Check(Vector3 keeper) {
        for (int i = 0; i < kZoneRows * kZoneRows; ++i) {
            float margin = 0;
            bool exact = KeeperInZone(keeper, ZoneCenter(i), &margin);
            // This close to the boundary, rounding alone can decide the answer, so a disagreement
            // would say nothing about lateness.
            if (margin < 1e-3f) continue;
            if (exact != reported[static_cast<size_t>(i)]) ++lateSteps;
        }
    }
};

// ---- our world -----------------------------------------------------------------

struct KeeperScene {
    PhysicsWorld world;
    BodyId keeper;
    Vector3 velocity{4.0f, 0, 1.3f};
    // The world is given the addresses of these tags, so a scene must stay where it was built; a
    // copy's or moved scene's world would still point at the old tags.
    int zoneTags[kZoneRows * kZoneRows];
    int keeperTag = -1;

    KeeperScene() {
        ColliderDesc ground;
        ground.size = {60, 1, 60};
        // A slab 1 thick centred at -0.5 has its top at y = 0, where the zones begin and the
        // keeper's feet rest.
        world.CreateCollider(ground, kNoPhysicsId, {{0, -0.5f, 0}, {}});
        for (int i = 0; i < kZoneRows * kZoneRows; ++i) {
            zoneTags[i] = i;
            ColliderDesc zone;
            zone.size = {2, 2, 2};
            zone.isTrigger = true;
            zone.userData = &zoneTags[i];
            world.CreateCollider(zone, kNoPhysicsId, {ZoneCenter(i), {}});
        }
        BodyDesc k;
        // At (-19.7, 1, -19.3) the axis is about 0.76 from zone 0, more than the 0.5 radius, so
        // the walk starts outside every zone as LatenessMeter assumes.
        k.pose.position = {-kBounds + 0.3f, 1.0f, -kBounds + 0.7f};
        k.freezeRotationX = k.freezeRotationY = k.freezeRotationZ = true;
        keeper = world.CreateBody(k);
        ColliderDesc capsule;
        capsule.shape = ColliderShape::Capsule;
        capsule.radius = kKeeperRadius;
        capsule.height = 2.0f;
        capsule.friction = 0;
        capsule.userData = &keeperTag;
        world.CreateCollider(capsule, keeper);
    }
    // Steering uses the pose left by the previous step, and the new velocity is set before the
    // world moves. Timed loops pass a null meter and return right after the step, so they do not
    // pay for reading events or for the geometry check.
    void Step(LatenessMeter* meter) {
        Steer(world.GetBodyPose(keeper).position, velocity);
        world.SetVelocity(keeper, velocity);
        world.Step(kDt);
        if (!meter) return;
        for (const TriggerEvent& e : world.TriggerEvents()) {
            // An event may name the keeper on either side, so the keeper is recognised by the
            // address of its tag and the other side's tag gives the zone number.
            int zone = *static_cast<int*>(e.userDataA == &keeperTag ? e.userDataB : e.userDataA);
            // Stay repeats what is already recorded; only entering and leaving change membership
            // and count as transitions.
            if (e.kind == TriggerEventKind::Stay) continue;
            meter->reported[static_cast<size_t>(zone)] = e.kind == TriggerEventKind::Enter;
            ++meter->transitions;
        }
        // The pose is read after the step, so a report counts as on time only if it fits where the
        // keeper is now.
        meter->Check(world.GetBodyPose(keeper).position);
    }
};

// Boxes use size, spheres radius, and capsules radius with their total height; fields that a shape
// does not use are left at zero.
struct FigureParts {
    Vector3 offset;
    ColliderShape shape;
    Vector3 size;
    float radius, height, mass;
};
// The joints name parts by their index here: 0 pelvis, 1 chest, 2 head, 3 and 4 legs, 5 and 6
// arms. Reordering the table would join the wrong parts in both physics worlds.
const FigureParts kParts[] = {
    {{0, 1.0f, 0}, ColliderShape::Box, {0.4f, 0.3f, 0.25f}, 0, 0, 3},    // pelvis
    {{0, 1.4f, 0}, ColliderShape::Box, {0.45f, 0.45f, 0.25f}, 0, 0, 4},  // chest
    {{0, 1.8f, 0}, ColliderShape::Sphere, {}, 0.15f, 0, 1},              // head
    {{-0.12f, 0.5f, 0}, ColliderShape::Capsule, {}, 0.08f, 0.7f, 1.5f},  // legs
    {{0.12f, 0.5f, 0}, ColliderShape::Capsule, {}, 0.08f, 0.7f, 1.5f},
    {{-0.33f, 1.4f, 0}, ColliderShape::Capsule, {}, 0.06f, 0.6f, 0.8f},  // arms
    {{0.33f, 1.4f, 0}, ColliderShape::Capsule, {}, 0.06f, 0.6f, 0.8f},
};
constexpr int kPartCount = sizeof(kParts) / sizeof(kParts[0]);

// Five figures to a row, 2 units apart: figure 7 stands at (0, 2, 2). With the feet offset added,
// the lowest point starts about 2.15 above the ground.
Vector3 FigureOrigin(int f) {
    return {static_cast<float>(f % 5) * 2.0f - 4, 2.0f, static_cast<float>(f / 5) * 2.0f};
}
// A repeatable spread instead of random numbers, so both worlds throw alike. k runs from 0 to 1 in
// tenths: figure 1, part 2 gives 13 % 11 = 2, so k = 0.2 and the result is (-0.3, 7.4, -4.2).
// Callers multiply by the part's mass, which makes this a change of speed. Parts of one figure get
// different values, so the joints are pulled and the figure tumbles.
Vector3 ThrowImpulse(int f, int part) {
    float k = static_cast<float>((f * 7 + part * 3) % 11) / 10.0f;
    return Vector3(0, 5 + 12 * k, 0) - Vector3(0, 0, 3 + 6 * k) + Vector3(k - 0.5f, 0, 0);
}

struct FigureScene {
    PhysicsWorld world;
    FigureScene() {
        ColliderDesc ground;
        ground.size = {60, 1, 60};
        world.CreateCollider(ground, kNoPhysicsId, {{0, -0.5f, 0}, {}});
        for (int f = 0; f < kFigures; ++f) {
            Vector3 at = FigureOrigin(f);
            BodyId ids[kPartCount];
            for (int p = 0; p < kPartCount; ++p) {
                BodyDesc d;
                d.pose.position = at + kParts[p].offset;
                d.mass = kParts[p].mass;
                // All seven bodies are created before the joints, because a joint needs both of
                // its ids.
                ids[p] = world.CreateBody(d);
                ColliderDesc c;
                c.shape = kParts[p].shape;
                c.size = kParts[p].size;
                c.radius = kParts[p].radius;
                c.height = kParts[p].height;
                world.CreateCollider(c, ids[p]);
            }
            // Anchors are world points taken from the figure's origin, so they fit only while the
            // parts stand where they were created. The limits are in degrees; RawFigureScene
            // repeats the same numbers and converts them.
            world.CreateConeTwistJoint({ids[0], ids[1], at + Vector3(0, 1.2f, 0), {0, 1, 0}, 30, 30, 20});
            world.CreateConeTwistJoint({ids[1], ids[2], at + Vector3(0, 1.65f, 0), {0, 1, 0}, 40, 40, 30});
            world.CreateHingeJoint(
                {ids[0], ids[3], at + Vector3(-0.12f, 0.85f, 0), {1, 0, 0}, true, -90, 30});
            world.CreateHingeJoint({ids[0], ids[4], at + Vector3(0.12f, 0.85f, 0), {1, 0, 0}, true, -90, 30});
            world.CreateConeTwistJoint(
                {ids[1], ids[5], at + Vector3(-0.25f, 1.6f, 0), {-1, 0, 0}, 60, 60, 20});
            world.CreateConeTwistJoint({ids[1], ids[6], at + Vector3(0.25f, 1.6f, 0), {1, 0, 0}, 60, 60, 20});
            for (int p = 0; p < kPartCount; ++p)
                world.AddImpulse(ids[p], ThrowImpulse(f, p) * kParts[p].mass);
        }
    }
};

// ---- plain Bullet --------------------------------------------------------------

// Plain Bullet with the same 60 x 60 ground as our scenes.
struct RawWorld : bench::RawBulletWorld {
    RawWorld() { AddStatic(new btBoxShape(btVector3(30, 0.5f, 30)), btVector3(0, -0.5f, 0)); }
};

struct RawKeeperScene : RawWorld {
    btRigidBody* keeper;
    std::vector<btCollisionObject*> zones;
    btVector3 velocity{4.0f, 0, 1.3f};
    RawKeeperScene() {
        for (int i = 0; i < kZoneRows * kZoneRows; ++i) {
            Vector3 c = ZoneCenter(i);
            zones.push_back(AddStatic(new btBoxShape(btVector3(1, 1, 1)), btVector3(c.x, c.y, c.z), true));
            // The index leads from a contact manifold back to the zone, as zoneTags does in
            // KeeperScene.
            zones.back()->setUserIndex(i);
        }
        // Bullet's height leaves out the caps: 1.0 plus two radii of 0.5 makes the same 2.0
        // capsule as in KeeperScene.
        keeper = AddBody(new btCapsuleShape(kKeeperRadius, 1.0f),
                         btVector3(-kBounds + 0.3f, 1.0f, -kBounds + 0.7f), 1);
        keeper->setAngularFactor(btVector3(0, 0, 0));
        keeper->setFriction(0);
        keeper->setActivationState(DISABLE_DEACTIVATION);
    }
    Vector3 KeeperPosition() const {
        const btVector3& p = keeper->getWorldTransform().getOrigin();
        return {p.x(), p.y(), p.z()};
    }
    void Step(LatenessMeter* meter) {
        Vector3 v{velocity.x(), velocity.y(), velocity.z()};
        Steer(KeeperPosition(), v);
        velocity.setValue(v.x, v.y, v.z);
        keeper->setLinearVelocity(velocity);
        world.stepSimulation(kDt, 0, kDt);
        if (!meter) return;
        // Membership as the contact manifolds tell it.
        std::vector<bool> now(kZoneRows * kZoneRows, false);
        // Bullet finds contacts before it integrates the step's motion, so these manifolds
        // describe where the keeper was when the step began, while Check uses where it ended. A
        // boundary crossed during the step therefore shows up one step later.
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            const btCollisionObject* other =
                manifold->getBody0() == keeper ? manifold->getBody1() : manifold->getBody0();
            // The ground responds to contact and the zones do not, so this flag leaves only zones,
            // whose user index is valid for the array.
            if (!(other->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE)) continue;
            // A manifold can exist while only the bounding boxes overlap; it takes a contact point
            // to count as inside.
            if (manifold->getNumContacts() > 0) now[static_cast<size_t>(other->getUserIndex())] = true;
        }
        // Changes have to be counted before the old membership is overwritten below.
        for (size_t i = 0; i < now.size(); ++i)
            if (now[i] != meter->reported[i]) ++meter->transitions;
        meter->reported = now;
        meter->Check(KeeperPosition());
    }
};

struct RawFigureScene : RawWorld {
    RawFigureScene() {
        for (int f = 0; f < kFigures; ++f) {
            Vector3 at = FigureOrigin(f);
            btRigidBody* ids[kPartCount];
            for (int p = 0; p < kPartCount; ++p) {
                const FigureParts& part = kParts[p];
                btCollisionShape* shape = nullptr;
                if (part.shape == ColliderShape::Box) {
                    shape = new btBoxShape(btVector3(part.size.x, part.size.y, part.size.z) * 0.5f);
                } else if (part.shape == ColliderShape::Sphere) {
                    shape = new btSphereShape(part.radius);
                } else {
                    // The table gives total height, so both caps come off: a leg of 0.7 with
                    // radius 0.08 has a straight part of 0.54.
                    shape = new btCapsuleShape(part.radius, part.height - 2 * part.radius);
                }
                Vector3 pos = at + part.offset;
                ids[p] = AddBody(shape, btVector3(pos.x, pos.y, pos.z), part.mass);
                Vector3 impulse = ThrowImpulse(f, p) * part.mass;
                ids[p]->applyCentralImpulse(btVector3(impulse.x, impulse.y, impulse.z));
            }
            auto cone = [&](int a, int b, Vector3 anchor, btVector3 axis, float s1, float s2, float tw) {
                // A cone-twist joint twists about its frame's X axis, so the frame turns X onto
                // the wanted axis. It is built in world space at the anchor and then expressed in
                // each body's space, which needs both bodies to be in place already.
                btTransform frame(shortestArcQuat(btVector3(1, 0, 0), axis),
                                  btVector3(anchor.x, anchor.y, anchor.z));
                auto c = std::make_unique<btConeTwistConstraint>(
                    *ids[a], *ids[b], ids[a]->getWorldTransform().inverse() * frame,
                    ids[b]->getWorldTransform().inverse() * frame);
                c->setLimit(s1 * Mathf::kDeg2Rad, s2 * Mathf::kDeg2Rad, tw * Mathf::kDeg2Rad);
                // Passing true turns off collisions between the two joined parts, which would
                // otherwise push each other apart where they overlap at the joint.
                world.addConstraint(c.get(), true);
                // The base class keeps the constraint and takes it out of the world before the
                // bodies it refers to go.
                constraints.push_back(std::move(c));
            };
            auto hinge = [&](int a, int b, Vector3 anchor) {
                btVector3 p(anchor.x, anchor.y, anchor.z);
                // The pivots are converted into each body's space, but the X axis can be passed
                // unchanged because the parts start unrotated.
                auto c = std::make_unique<btHingeConstraint>(
                    *ids[a], *ids[b], ids[a]->getWorldTransform().invXform(p),
                    ids[b]->getWorldTransform().invXform(p), btVector3(1, 0, 0), btVector3(1, 0, 0));
                c->setLimit(-90 * Mathf::kDeg2Rad, 30 * Mathf::kDeg2Rad);
                world.addConstraint(c.get(), true);
                constraints.push_back(std::move(c));
            };
            cone(0, 1, at + Vector3(0, 1.2f, 0), btVector3(0, 1, 0), 30, 30, 20);
            cone(1, 2, at + Vector3(0, 1.65f, 0), btVector3(0, 1, 0), 40, 40, 30);
            hinge(0, 3, at + Vector3(-0.12f, 0.85f, 0));
            hinge(0, 4, at + Vector3(0.12f, 0.85f, 0));
            cone(1, 5, at + Vector3(-0.25f, 1.6f, 0), btVector3(-1, 0, 0), 60, 60, 20);
            cone(1, 6, at + Vector3(0.25f, 1.6f, 0), btVector3(1, 0, 0), 60, 60, 20);
        }
    }
    void Step() { world.stepSimulation(kDt, 0, kDt); }
};

// Lateness is measured on a separate 60 s walk so that the check stays out
// of the timed steps.
template <class Scene>
void ReportLateness(benchmark::State& state) {
    Scene scene;
    LatenessMeter meter;
    // 3000 steps of 0.02 s make the 60 s. The scene used here is dropped afterwards, so the timed
    // walk starts from a new one.
    for (int i = 0; i < 3000; ++i) scene.Step(&meter);
    state.counters["late_steps"] = static_cast<double>(meter.lateSteps);
    state.counters["transitions"] = static_cast<double>(meter.transitions);
}

}  // namespace

static void BM_Physics_KeeperAnd100Zones(benchmark::State& state) {
    ReportLateness<KeeperScene>(state);
    KeeperScene scene;
    for (auto _ : state) scene.Step(nullptr);
}
BENCHMARK(BM_Physics_KeeperAnd100Zones);

static void BM_Physics_20LimpFigures(benchmark::State& state) {
    auto scene = std::make_unique<FigureScene>();
    int steps = 0;
    for (auto _ : state) {
        // A fresh throw replaces figures before they come to rest, since resting bodies would cost
        // less than tumbling ones. Building it is kept out of the time. The first throw runs 149
        // steps and later ones 150, because the rebuilt scene is also stepped in the iteration
        // that creates it.
        if (++steps == kStepsPerThrow) {
            state.PauseTiming();
            scene = std::make_unique<FigureScene>();
            steps = 0;
            state.ResumeTiming();
        }
        scene->world.Step(kDt);
    }
    state.counters["bodies"] = kFigures * kPartCount;
}
BENCHMARK(BM_Physics_20LimpFigures);

// Argument 0: the keeper and 100 zones; 1: 20 limp figures.
static void BM_Physics_RawBulletBaseline(benchmark::State& state) {
    // The argument becomes part of the benchmark's name, which is why the figures at the end ask
    // for "/0" and "/1".
    if (state.range(0) == 0) {
        ReportLateness<RawKeeperScene>(state);
        RawKeeperScene scene;
        for (auto _ : state) scene.Step(nullptr);
        return;
    }
    auto scene = std::make_unique<RawFigureScene>();
    int steps = 0;
    for (auto _ : state) {
        if (++steps == kStepsPerThrow) {
            state.PauseTiming();
            scene = std::make_unique<RawFigureScene>();
            steps = 0;
            state.ResumeTiming();
        }
        scene->Step();
    }
    state.counters["bodies"] = kFigures * kPartCount;
}
BENCHMARK(BM_Physics_RawBulletBaseline)->Arg(0)->Arg(1);

// ---- the same keeper walk through the scene's components -----------------------

namespace {
// Steers by the same rule, and from the same velocity, as the bare scenes. The body must be
// assigned before the first FixedUpdate, which uses it unchecked.
class BenchWalker : public Behaviour {
    PARK_COMPONENT(BenchWalker, Behaviour)
public:
    Vector3 velocity{4.0f, 0, 1.3f};
    Rigidbody* body = nullptr;
    void FixedUpdate() override {
        Steer(GetTransform().Position(), velocity);
        body->SetVelocity(velocity);
    }
};
class BenchZone : public Behaviour {
    PARK_COMPONENT(BenchZone, Behaviour)
public:
    int entered = 0;
    void OnTriggerEnter(Collider&) override { ++entered; }
};
}  // namespace

// One frame of a world holding exactly one fixed step: field and pose sync of
// every collider, the step, pose write-back and trigger callbacks.
static void BM_Physics_SystemKeeperAnd100Zones(benchmark::State& state) {
    WorldConfig config;
    // A frame as long as the fixed step keeps the two in pace; a longer or shorter one would give
    // frames with several steps or none.
    config.frameTime = kDt;
    World world(config);
    GameObject& ground = world.CreateGameObject("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {60, 1, 60};
    GameObject& park = world.CreateGameObject("Zones");
    for (int i = 0; i < kZoneRows * kZoneRows; ++i) {
        GameObject& zone = world.CreateGameObject("OperationZone", &park.GetTransform());
        zone.GetTransform().SetPosition(ZoneCenter(i));
        auto& box = zone.AddComponent<BoxCollider>();
        box.size = {2, 2, 2};
        box.isTrigger = true;
        zone.AddComponent<BenchZone>();
    }
    GameObject& keeper = world.CreateGameObject("Keeper");
    keeper.GetTransform().SetPosition({-kBounds + 0.3f, 1.0f, -kBounds + 0.7f});
    auto& rb = keeper.AddComponent<Rigidbody>();
    rb.SetFreezeRotation(true);
    keeper.AddComponent<CapsuleCollider>().friction = 0;
    // The walker keeps the Rigidbody's address, so that component has to stay in place for as long
    // as the world runs.
    keeper.AddComponent<BenchWalker>().body = &rb;
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_Physics_SystemKeeperAnd100Zones);

BENCH_FIGURE("physics", "step with the keeper and 100 zones", "BM_Physics_KeeperAnd100Zones",
             "BM_Physics_RawBulletBaseline/0", "plain Bullet", "us");
// This and the next figure read the same counter from the same walk, once from trigger events and
// once from contact manifolds.
BENCH_FIGURE("physics", "trigger lateness over a 60 s walk", "BM_Physics_KeeperAnd100Zones", nullptr, nullptr,
             "steps", 1.0, "late_steps");
BENCH_FIGURE("physics", "contact-manifold lateness over the same walk", "BM_Physics_RawBulletBaseline/0",
             nullptr, nullptr, "steps", 1.0, "late_steps");
BENCH_FIGURE("physics", "step with 20 limp figures falling", "BM_Physics_20LimpFigures",
             "BM_Physics_RawBulletBaseline/1", "plain Bullet", "us");
BENCH_FIGURE("physics", "frame of one fixed step through the components",
             "BM_Physics_SystemKeeperAnd100Zones", nullptr, nullptr, "us");
