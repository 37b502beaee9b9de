// Crowd step cost with many wandering agents, ours against a bare dtCrowd
// driven the same way on the same mesh, and the cost of building a
// park-sized navigation mesh.
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bench_figures.h"
#include "nav/NavCrowd.h"
#include "nav/NavMesh.h"
#include "nav_build.h"
#include "rounds.h"

namespace engine {
struct NavMeshNativeAccess {
    static dtNavMesh* Get(const NavMesh& mesh) { return mesh.Detour(); }
};
}  // namespace engine

namespace {

using engine::kNoNavAgent;
using engine::NavAgentId;
using engine::NavAgentParams;
using engine::NavCrowd;
using engine::NavCrowdSettings;
using engine::NavGeometry;
using engine::NavMesh;
using engine::NavObstacle;
using engine::Quaternion;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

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

// What both crowds are asked to do, so that they serve the same requests and
// reach the same steady state: the same agents from the same points of the
// mesh, each sent to the next point of its own list every kRetargetFrames
// frames, staggered by agent (at most n / kRetargetFrames requests a frame,
// fewer than one update of ours plans, so nobody waits in a queue), whether
// or not it has arrived.
constexpr int kRetargetFrames = 360;
constexpr int kDestinationsPerAgent = 16;

struct CrowdScript {
    std::vector<Vector3> starts;
    std::vector<Vector3> destinations;  // kDestinationsPerAgent per agent

    explicit CrowdScript(int n) {
        dtNavMeshQuery* query = dtAllocNavMeshQuery();
        query->init(engine::NavMeshNativeAccess::Get(ParkMesh()), 512);
        dtQueryFilter filter;
        std::mt19937 rng(42);
        std::uniform_real_distribution<float> d(-48.0f, 48.0f);
        auto onMesh = [&] {
            for (;;) {
                const float p[3] = {d(rng), 0.0f, d(rng)}, ext[3] = {0.5f, 2.0f, 0.5f};
                float nearest[3];
                dtPolyRef ref = 0;
                query->findNearestPoly(p, ext, &filter, &ref, nearest);
                if (ref) return Vector3{nearest[0], nearest[1], nearest[2]};
            }
        };
        for (int i = 0; i < n; ++i) starts.push_back(onMesh());
        for (int i = 0; i < n * kDestinationsPerAgent; ++i) destinations.push_back(onMesh());
        dtFreeNavMeshQuery(query);
    }
    // Calls send(agent, point) for the requests of frame `frame`.
    template <class Send>
    void Requests(int64_t frame, Send&& send) const {
        const int n = static_cast<int>(starts.size());
        const int64_t round = frame / kRetargetFrames;
        for (int i = static_cast<int>(frame % kRetargetFrames); i < n; i += kRetargetFrames)
            send(i, destinations[static_cast<size_t>(i) * kDestinationsPerAgent +
                                 static_cast<size_t>(round % kDestinationsPerAgent)]);
    }
    // Frames until every agent walks and the crowd has settled.
    static int WarmUpFrames() { return kRetargetFrames + 60; }
};

// Ours: NavCrowd as the navigation system drives it.
struct OursSide {
    NavCrowd crowd;
    std::vector<NavAgentId> ids;
    int64_t frame = 0;
    const CrowdScript& script;
    OursSide(const CrowdScript& s, int n) : crowd(ParkMesh(), Settings(n)), script(s) {
        for (const Vector3& p : s.starts) ids.push_back(crowd.AddAgent(p, NavAgentParams{}));
    }
    static NavCrowdSettings Settings(int n) {
        NavCrowdSettings settings;
        settings.maxAgents = n;
        return settings;
    }
    void Step() {
        script.Requests(frame++, [&](int i, Vector3 p) {
            if (ids[static_cast<size_t>(i)] != kNoNavAgent)
                crowd.SetDestination(ids[static_cast<size_t>(i)], p);
        });
        crowd.Update(kFrame);
    }
};

// The baseline: a bare dtCrowd with the same agent settings, each request
// planned in full at once and handed to the agent's corridor, the way ours
// plans (dtCrowd's own request queue would leave agents waiting for paths).
struct RawSide {
    dtCrowd* crowd = dtAllocCrowd();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    std::vector<int> ids;
    std::vector<dtPolyRef> path = std::vector<dtPolyRef>(256);
    int64_t frame = 0;
    const CrowdScript& script;
    RawSide(const CrowdScript& s, int n) : script(s) {
        dtNavMesh* nav = engine::NavMeshNativeAccess::Get(ParkMesh());
        crowd->init(n, 0.5f, nav);
        dtObstacleAvoidanceParams avoid;
        std::memcpy(&avoid, crowd->getObstacleAvoidanceParams(0), sizeof(avoid));
        avoid.velBias = 0.5f;
        avoid.adaptiveDivs = 5;
        avoid.adaptiveRings = 2;
        avoid.adaptiveDepth = 1;
        crowd->setObstacleAvoidanceParams(0, &avoid);
        query->init(nav, 4096);
        const NavAgentParams defaults;
        dtCrowdAgentParams p;
        std::memset(&p, 0, sizeof(p));
        p.radius = defaults.radius;
        p.height = defaults.height;
        p.maxAcceleration = defaults.acceleration;
        p.maxSpeed = defaults.speed;
        p.collisionQueryRange = std::max(1.0f, p.radius * 12);
        p.pathOptimizationRange = std::max(1.0f, p.radius * 30);
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                        DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        for (const Vector3& v : s.starts) {
            const float pos[3] = {v.x, v.y, v.z};
            ids.push_back(crowd->addAgent(pos, &p));
        }
    }
    ~RawSide() {
        dtFreeNavMeshQuery(query);
        dtFreeCrowd(crowd);
    }
    RawSide(const RawSide&) = delete;
    RawSide& operator=(const RawSide&) = delete;
    void Send(int id, Vector3 v) {
        const float pos[3] = {v.x, v.y, v.z}, ext[3] = {2, 4, 2};
        const dtQueryFilter* filter = crowd->getFilter(0);
        dtPolyRef ref = 0;
        float target[3];
        query->findNearestPoly(pos, ext, filter, &ref, target);
        dtCrowdAgent* ag = crowd->getEditableAgent(id);
        if (!ref || ag->state != DT_CROWDAGENT_STATE_WALKING) return;
        int count = 0;
        query->findPath(ag->corridor.getFirstPoly(), ref, ag->npos, target, filter, path.data(), &count,
                        static_cast<int>(path.size()));
        if (count == 0) {
            crowd->resetMoveTarget(id);
            return;
        }
        float end[3] = {target[0], target[1], target[2]};
        if (path[static_cast<size_t>(count - 1)] != ref)
            query->closestPointOnPoly(path[static_cast<size_t>(count - 1)], target, end, nullptr);
        crowd->requestMoveTarget(id, ref, target);
        ag->corridor.setCorridor(end, path.data(), count);
        ag->boundary.reset();
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
        ag->targetReplanTime = 0.0f;
    }
    void Step() {
        script.Requests(frame++, [&](int i, Vector3 p) {
            if (ids[static_cast<size_t>(i)] >= 0) Send(ids[static_cast<size_t>(i)], p);
        });
        crowd->update(kFrame, nullptr);
    }
};

// Both crowds from the same script, warmed up alike, then stepped in
// alternating rounds: the figure is ours per step against the raw crowd's.
void BM_Crowd(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const CrowdScript script(n);
    OursSide ours(script, n);
    RawSide raw(script, n);
    for (int f = 0; f < CrowdScript::WarmUpFrames(); ++f) {
        ours.Step();
        raw.Step();
    }
    // About 40 ms of each side per round at any crowd size.
    const int steps = std::max(1, 40000 / std::max(1, n * 4));
    const int rounds = n >= 5000 ? 16 : 30;
    bench::PairedTimes times;
    for (auto _ : state)
        times = bench::MeasurePaired(
            rounds, steps, [&] { ours.Step(); }, [&] { raw.Step(); });
    times.Report(state, 1e3);
    state.counters["agents"] = static_cast<double>(ours.crowd.ActiveCount());
    state.counters["bytes_per_agent"] = static_cast<double>(ours.crowd.MemoryBytes()) / n;
    state.counters["raw_bytes_per_agent"] =
        static_cast<double>(sizeof(dtCrowdAgent) + 256 * sizeof(dtPolyRef) + sizeof(dtCrowdAgentAnimation) +
                            sizeof(dtCrowdAgent*) + 4 * 3 * sizeof(unsigned short));
    state.counters["paths"] = static_cast<double>(ours.crowd.PathsPlanned());
    // The two sides' steady states: agents on the move at the end of the run.
    int oursWalking = 0, rawWalking = 0;
    for (Vector3 v : ours.crowd.ActiveVelocities()) oursWalking += v.SqrMagnitude() > 0.01f;
    for (int id : raw.ids) {
        const float* v = raw.crowd->getAgent(id)->vel;
        rawWalking += v[0] * v[0] + v[2] * v[2] > 0.01f;
    }
    state.counters["walking"] = oursWalking;
    state.counters["raw_walking"] = rawWalking;
}

void BM_NavMesh_BuildPark(benchmark::State& state) {
    bench::MeasureNavBuild(state, ParkGeometry());
}

}  // namespace

BENCHMARK(BM_Crowd)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_NavMesh_BuildPark)->Unit(benchmark::kMillisecond);

BENCH_PAIRED("crowd", "step with 100 agents", "BM_Crowd/100/iterations:1", "raw dtCrowd", "us");
BENCH_PAIRED("crowd", "step with 1000 agents", "BM_Crowd/1000/iterations:1", "raw dtCrowd", "us");
BENCH_PAIRED("crowd", "step with 5000 agents", "BM_Crowd/5000/iterations:1", "raw dtCrowd", "us");
BENCH_FIGURE("crowd", "agents walking at the end, of 1000", "BM_Crowd/1000/iterations:1", nullptr, nullptr,
             "agents", 1.0, "walking");
BENCH_FIGURE("crowd", "raw dtCrowd agents walking at the end, of 1000", "BM_Crowd/1000/iterations:1", nullptr,
             nullptr, "agents", 1.0, "raw_walking");
BENCH_FIGURE("crowd", "memory per agent at 5000", "BM_Crowd/5000/iterations:1", nullptr, nullptr, "bytes",
             1.0, "bytes_per_agent");
BENCH_FIGURE("crowd", "raw dtCrowd memory per agent", "BM_Crowd/5000/iterations:1", nullptr, nullptr, "bytes",
             1.0, "raw_bytes_per_agent");
BENCH_FIGURE("navmesh", "park mesh build (100 x 100, 44 obstacles)", "BM_NavMesh_BuildPark", nullptr, nullptr,
             "ms");
