// Crowd step cost with many wandering agents, ours against a bare dtCrowd
// driven the same way on the same mesh, and the cost of building a
// park-sized navigation mesh.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench_figures.h"
#include "nav_build.h"
#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"

namespace engine {
struct NavMeshNativeAccess {
    static dtNavMesh* Get(const NavMesh& mesh) { return mesh.Detour(); }
};
}  // namespace engine

namespace {

using engine::NavAgentParams;
using engine::NavCrowd;
using engine::NavCrowdSettings;
using engine::NavGeometry;
using engine::NavMesh;
using engine::NavObstacle;
using engine::Quaternion;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 120;

// A 100 x 100 park: rides as rotated boxes and round stalls, a fence line.
NavGeometry ParkGeometry() {
    NavGeometry g;
    g.AddGroundRect({0, 0, 0}, 100, 100);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> jitter(-2.0f, 2.0f);
    std::uniform_real_distribution<float> angle(0.0f, 90.0f);
    for (int ix = 0; ix < 6; ++ix)
        for (int iz = 0; iz < 6; ++iz) {
            const Vector3 c{-37.5f + 15.0f * ix + jitter(rng), 1.0f, -37.5f + 15.0f * iz + jitter(rng)};
            if ((ix + iz) % 3 == 0)
                g.AddObstacle(NavObstacle::Cylinder(c, 2.5f, 2.0f));
            else
                g.AddObstacle(NavObstacle::Box(c, {3.0f, 1.0f, 2.0f}, Quaternion::Euler(0, angle(rng), 0)));
        }
    for (int i = 0; i < 8; ++i)
        g.AddObstacle(NavObstacle::Box({-45.0f + 5.0f * i, 0.5f, 45.0f}, {1.5f, 0.5f, 0.1f}));
    return g;
}

const NavMesh& ParkMesh() {
    static std::unique_ptr<NavMesh> mesh = [] {
        auto result = NavMesh::Build(ParkGeometry());
        if (!result.Ok()) std::abort();
        return std::move(result).Value();
    }();
    return *mesh;
}

Vector3 RandomPoint(std::mt19937& rng) {
    std::uniform_real_distribution<float> d(-48.0f, 48.0f);
    return {d(rng), 0.0f, d(rng)};
}

void BM_Crowd_Ours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const NavMesh& mesh = ParkMesh();
    NavCrowdSettings settings;
    settings.maxAgents = n;
    NavCrowd crowd(mesh, settings);
    std::mt19937 rng(42);
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        const int id = crowd.AddAgent(RandomPoint(rng), NavAgentParams{});
        if (id >= 0) ids.push_back(id);
    }
    for (int id : ids) crowd.SetDestination(id, RandomPoint(rng));
    auto step = [&] {
        crowd.Update(kFrame);
        for (int id : ids)
            if (crowd.HasArrived(id)) crowd.SetDestination(id, RandomPoint(rng));
    };
    for (int f = 0; f < kWarmUpFrames; ++f) step();
    for (auto _ : state) step();
    state.counters["agents"] = static_cast<double>(ids.size());
    state.counters["bytes_per_agent"] = static_cast<double>(crowd.MemoryBytes()) / n;
    state.counters["paths"] = static_cast<double>(crowd.PathsPlanned());
}

void BM_Crowd_RawDtCrowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    dtNavMesh* nav = engine::NavMeshNativeAccess::Get(ParkMesh());
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(n, 0.5f, nav);
    dtObstacleAvoidanceParams avoid;
    std::memcpy(&avoid, crowd->getObstacleAvoidanceParams(0), sizeof(avoid));
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(nav, 512);
    const float ext[3] = {2, 4, 2};
    const NavAgentParams defaults;
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof(p));
    p.radius = defaults.radius;
    p.height = defaults.height;
    p.maxAcceleration = defaults.acceleration;
    p.maxSpeed = defaults.speed;
    p.collisionQueryRange = 1.0f > p.radius * 12 ? 1.0f : p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    std::mt19937 rng(42);
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) {
        const Vector3 v = RandomPoint(rng);
        const float pos[3] = {v.x, v.y, v.z};
        const int id = crowd->addAgent(pos, &p);
        if (id >= 0 && crowd->getAgent(id)->state == DT_CROWDAGENT_STATE_WALKING)
            ids.push_back(id);
        else if (id >= 0)
            crowd->removeAgent(id);
    }
    auto retarget = [&](int id) {
        const Vector3 v = RandomPoint(rng);
        const float pos[3] = {v.x, v.y, v.z};
        dtPolyRef ref = 0;
        float nearest[3];
        query->findNearestPoly(pos, ext, crowd->getFilter(0), &ref, nearest);
        if (ref) crowd->requestMoveTarget(id, ref, nearest);
    };
    for (int id : ids) retarget(id);
    auto step = [&] {
        crowd->update(kFrame, nullptr);
        for (int id : ids) {
            const dtCrowdAgent* ag = crowd->getAgent(id);
            const float dx = ag->npos[0] - ag->targetPos[0], dz = ag->npos[2] - ag->targetPos[2];
            if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && dx * dx + dz * dz < 0.05f * 0.05f)
                retarget(id);
        }
    };
    for (int f = 0; f < kWarmUpFrames; ++f) step();
    for (auto _ : state) step();
    state.counters["agents"] = static_cast<double>(ids.size());
    state.counters["bytes_per_agent"] =
        static_cast<double>(sizeof(dtCrowdAgent) + 256 * sizeof(dtPolyRef) + sizeof(dtCrowdAgentAnimation) +
                            sizeof(dtCrowdAgent*) + 4 * 3 * sizeof(unsigned short));
    dtFreeNavMeshQuery(query);
    dtFreeCrowd(crowd);
}

void BM_NavMesh_BuildPark(benchmark::State& state) {
    bench::MeasureNavBuild(state, ParkGeometry());
}

}  // namespace

BENCHMARK(BM_Crowd_Ours)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Crowd_RawDtCrowd)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NavMesh_BuildPark)->Unit(benchmark::kMillisecond);

BENCH_FIGURE("crowd", "step with 100 agents", "BM_Crowd_Ours/100", "BM_Crowd_RawDtCrowd/100", "raw dtCrowd",
             "us");
BENCH_FIGURE("crowd", "step with 1000 agents", "BM_Crowd_Ours/1000", "BM_Crowd_RawDtCrowd/1000",
             "raw dtCrowd", "us");
BENCH_FIGURE("crowd", "step with 5000 agents", "BM_Crowd_Ours/5000", "BM_Crowd_RawDtCrowd/5000",
             "raw dtCrowd", "us");
BENCH_FIGURE("crowd", "memory per agent at 5000", "BM_Crowd_Ours/5000", nullptr, nullptr, "bytes", 1.0,
             "bytes_per_agent");
BENCH_FIGURE("crowd", "raw dtCrowd memory per agent", "BM_Crowd_RawDtCrowd/5000", nullptr, nullptr, "bytes",
             1.0, "bytes_per_agent");
BENCH_FIGURE("navmesh", "park mesh build (100 x 100, 44 obstacles)", "BM_NavMesh_BuildPark", nullptr, nullptr,
             "ms");
