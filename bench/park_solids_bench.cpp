// The real park's solids: a fixed step with the keeper walking among them
// (every ride raised, as in a finished park), in our physics world and in
// plain Bullet with the same shapes set up the usual way; and the bake of
// the park's walkable mesh cut by those solids, against the same two grounds
// with nothing cut out.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_figures.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/World.h"
#include "engine/services/Services.h"
#include "nav/NavGeometry.h"
#include "nav/NavMesh.h"
#include "nav_build.h"
#include "physics/PhysicsWorld.h"
#include "raw_bullet.h"
#include "scenefile/SceneLoader.h"
#include "services/RecordingServices.h"

using namespace engine;

namespace {

constexpr float kDt = 0.02f;
constexpr float kKeeperRadius = 0.4f;
constexpr float kKeeperHeight = 1.8f;
constexpr float kKeeperSpeed = 6.0f;          // world units per second, the park's stick at full
const Vector3 kKeeperStart{0, 0.9f, -14.0f};  // where the park starts the keeper
// At 6 units per second a heading covers 9 units, so the walk keeps meeting new solids.
constexpr int kStepsPerHeading = 75;          // 1.5 s a heading, then 67.5 degrees on

// An unset PARK_ASSETS and one set to nothing are treated alike: both fall back to the asset
// folder under the compile-time source directory.
std::string ParkFile() {
    const char* assets = std::getenv("PARK_ASSETS");
    return std::string(assets && *assets ? assets : PARK_SOURCE_DIR "/assets") + "/scenes/park.json";
}

// The integer division holds the heading for 75 steps: steps 0 to 74 go along +X at (6, 0, 0),
// steps 75 to 149 at about (2.30, 0, 5.54). After 16 headings, or 1200 steps, the angles repeat.
// The result depends on the step number alone, so both physics worlds get the same commands
// whatever they do with them.
Vector3 KeeperVelocity(int step) {
    const float a = static_cast<float>(step / kStepsPerHeading) * 67.5f * Mathf::kDeg2Rad;
    return {kKeeperSpeed * std::cos(a), 0, kKeeperSpeed * std::sin(a)};
}

// The pose carries no scale and leaves out desc.center, so the size has to be in desc already and
// whoever builds the shape must add the centre.
struct Solid {
    ColliderDesc desc;
    PhysicsPose pose;  // of the object carrying it
};

// The park as loaded, with every ride's parts shown and its tent gone (a
// finished park); `solids` holds every solid, static collider, grounds
// included, and `geometry` the walkable mesh's bake input.
struct ParkScene {
    std::unique_ptr<KeyValueStore> store = Prefs::MakeMemoryStore();
    RecordingServices services = MakeRecordingServices();
    std::vector<Solid> solids;
    NavGeometry geometry;
    NavGeometry groundOnly;
    // Empty means the park loaded. Every benchmark tests this before it uses the lists, which stay
    // empty after a failed load.
    std::string error;

    ParkScene() {
        Prefs::Install(store.get());
        Services::Install(&services.services);
        {
            // The world lives in its own block so that it is destroyed while the store and
            // services are still installed; both are uninstalled only after that.
            World world;
            SceneLoadResult r = LoadScene(world, ParkFile());
            if (!r.Ok()) {
                error = r.ProblemsText();
            } else {
                Read(world);
            }
        }
        Services::Install(nullptr);
        Prefs::Install(nullptr);
    }

    // Surfaces go into both geometries and obstacles into one, so the two bakes differ by the
    // cutting alone.
    void Read(World& world) {
        for (NavMeshSurface* s : world.FindObjectsOfType<NavMeshSurface>()) {
            s->AppendTo(geometry);
            s->AppendTo(groundOnly);
        }
        for (NavMeshObstacle* o : world.FindObjectsOfType<NavMeshObstacle>()) o->AppendTo(geometry);
        for (Collider* c : world.FindObjectsOfType<Collider>(true)) {
            const std::string path = c->GetGameObject().Path();
            // Kept are solids that stand still: no triggers, no disabled colliders, nothing under
            // a Rigidbody. The slashes around Tent match a whole path segment, so "Ride/Tent/Pole"
            // is dropped and "Ride/Tents/Pole" stays.
            if (c->isTrigger || !c->IsEnabled() || c->GetComponentInParent<Rigidbody>() ||
                path.find("/Tent/") != std::string::npos)
                continue;
            const Transform& t = c->GetTransform();
            solids.push_back({c->Describe(), {t.Position(), t.Rotation()}});
        }
    }
};

// The park loads on the first call and is then shared read-only by all four benchmarks. Each calls
// this ahead of its timed part, so loading is not measured.
const ParkScene& Park() {
    static ParkScene park;
    return park;
}

// ---- our world ---------------------------------------------------------------

struct OurWorld {
    PhysicsWorld world;
    BodyId keeper = kNoPhysicsId;
    int step = 0;
    explicit OurWorld(const ParkScene& park) {
        // Without a body id the collider is placed by the pose given here; the keeper's capsule
        // below is placed by its body instead.
        for (const Solid& s : park.solids) world.CreateCollider(s.desc, kNoPhysicsId, s.pose);
        BodyDesc k;
        k.pose.position = kKeeperStart;
        k.freezeRotationX = k.freezeRotationY = k.freezeRotationZ = true;
        keeper = world.CreateBody(k);
        ColliderDesc capsule;
        capsule.shape = ColliderShape::Capsule;
        capsule.radius = kKeeperRadius;
        capsule.height = kKeeperHeight;
        // The keeper's speed is set anew each step, so friction would only drag on it along the
        // ground and walls. RawWorld sets the same zero.
        capsule.friction = 0;
        world.CreateCollider(capsule, keeper);
    }
    void Step() {
        // The velocity must be set before the step it is meant for. The counter also runs during
        // the 50 settling steps, so timing starts at step 50, with 25 steps left on the first
        // heading.
        world.SetVelocity(keeper, KeeperVelocity(step++));
        world.Step(kDt);
    }
};

// ---- plain Bullet ------------------------------------------------------------

btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}

// The caller takes ownership of the new shape. Bullet wants half extents for boxes and cylinders,
// and for capsules the straight part without the caps: height 1.8 and radius 0.4 give 1.0. A
// height under two radii clamps to 0, which leaves a sphere. Direction 0 is X, 2 is Z, and other
// values mean Y.
btCollisionShape* RawShape(const ColliderDesc& d) {
    switch (d.shape) {
        case ColliderShape::Box:
            return new btBoxShape(Bt(Vector3::Scale(d.size, {0.5f, 0.5f, 0.5f})));
        case ColliderShape::Sphere:
            return new btSphereShape(d.radius);
        case ColliderShape::Capsule: {
            const float straight = std::max(d.height - 2.0f * d.radius, 0.0f);
            if (d.direction == 0) return new btCapsuleShapeX(d.radius, straight);
            if (d.direction == 2) return new btCapsuleShapeZ(d.radius, straight);
            return new btCapsuleShape(d.radius, straight);
        }
        case ColliderShape::Cylinder: {
            const float h = d.height * 0.5f;
            if (d.direction == 0) return new btCylinderShapeX(btVector3(h, d.radius, d.radius));
            if (d.direction == 2) return new btCylinderShapeZ(btVector3(d.radius, d.radius, h));
            return new btCylinderShape(btVector3(d.radius, h, d.radius));
        }
    }
    return nullptr;
}

struct RawWorld : bench::RawBulletWorld {
    btRigidBody* keeper = nullptr;
    int step = 0;

    explicit RawWorld(const ParkScene& park) {
        for (const Solid& s : park.solids) {
            const btQuaternion q(s.pose.rotation.x, s.pose.rotation.y, s.pose.rotation.z, s.pose.rotation.w);
            // The centre is multiplied in on the right so that it turns with the object: a centre
            // of (1, 0, 0) on an object at (5, 0, 0) turned 90 degrees about Y puts the shape at
            // (5, 0, -1).
            btCollisionObject* o =
                AddStatic(RawShape(s.desc), btTransform(q, Bt(s.pose.position)) *
                                                btTransform(btQuaternion::getIdentity(), Bt(s.desc.center)));
            o->setFriction(s.desc.friction);
        }
        keeper = AddBody(new btCapsuleShape(kKeeperRadius, kKeeperHeight - 2.0f * kKeeperRadius),
                         Bt(kKeeperStart), 1);
        keeper->setAngularFactor(btVector3(0, 0, 0));
        keeper->setFriction(0);
        // Bullet puts slow bodies to sleep, and setting a velocity does not wake them. A keeper
        // held up by a wall could otherwise stop being simulated and make the step look cheaper.
        keeper->setActivationState(DISABLE_DEACTIVATION);
    }
    void Step() {
        keeper->setLinearVelocity(Bt(KeeperVelocity(step++)));
        // With zero substeps allowed, Bullet advances by exactly the time passed in. Its usual
        // accumulator would sometimes run more than one internal step, or none, per call.
        world.stepSimulation(kDt, 0, kDt);
    }
};

template <class Scene>
void KeeperAmongTheSolids(benchmark::State& state) {
    const ParkScene& park = Park();
    if (!park.error.empty()) {
        state.SkipWithError(park.error.c_str());
        return;
    }
    auto scene = std::make_unique<Scene>(park);
    // Building and settling stay outside the timed loop.
    for (int i = 0; i < 50; ++i) scene->Step();  // settled on the ground
    for (auto _ : state) scene->Step();
    state.counters["solids"] = static_cast<double>(park.solids.size());
}

void BM_Physics_KeeperAmongParkSolids(benchmark::State& state) {
    KeeperAmongTheSolids<OurWorld>(state);
}
void BM_Physics_RawBulletParkSolids(benchmark::State& state) {
    KeeperAmongTheSolids<RawWorld>(state);
}

void BM_NavMesh_BakeRealPark(benchmark::State& state) {
    if (!Park().error.empty()) return state.SkipWithError(Park().error.c_str());
    bench::MeasureNavBuild(state, Park().geometry);
}
void BM_NavMesh_BakeRealParkUncut(benchmark::State& state) {
    if (!Park().error.empty()) return state.SkipWithError(Park().error.c_str());
    bench::MeasureNavBuild(state, Park().groundOnly);
}

}  // namespace

BENCHMARK(BM_Physics_KeeperAmongParkSolids);
BENCHMARK(BM_Physics_RawBulletParkSolids);
BENCHMARK(BM_NavMesh_BakeRealPark)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMesh_BakeRealParkUncut)->Unit(benchmark::kMillisecond);

BENCH_FIGURE("physics", "step with the keeper among the real park's solids",
             "BM_Physics_KeeperAmongParkSolids", "BM_Physics_RawBulletParkSolids", "plain Bullet", "us");
// This figure reads the "solids" counter, not a time, so the name must match the one set in
// KeeperAmongTheSolids.
BENCH_FIGURE("physics", "solids of the real park (every ride raised)", "BM_Physics_KeeperAmongParkSolids",
             nullptr, nullptr, "shapes", 1.0, "solids");
BENCH_FIGURE("navmesh", "real park bake, cut by its solids", "BM_NavMesh_BakeRealPark",
             "BM_NavMesh_BakeRealParkUncut", "the same grounds uncut", "ms");
BENCH_FIGURE("navmesh", "real park mesh polygons", "BM_NavMesh_BakeRealPark", nullptr, nullptr, "polygons",
             1.0, "polygons");
