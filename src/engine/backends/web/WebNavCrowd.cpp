// The browser's crowd: DetourCrowd in the navigation module (see
// WebNavMesh.cpp) under the crowd's own bookkeeping, which both backends
// share (nav/NavCrowdBookkeeping.cpp: the queue of path requests, the
// arrival rule, the per-agent settings). Paths are planned on the other
// side when a request is served; the crowd follows them and re-plans as
// Detour does. Each update reads every agent's state back in one call.
//
// What differs from the desktop: the rest of a path that is not yet in
// sight of the agent's look-ahead corners is measured as a straight line,
// and the crowd's overlap resolution may move an agent faster than it walks.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "nav/NavCrowd.h"
#include "nav/NavMesh.h"

namespace engine {
namespace {

// A carried agent off the mesh is kept this far below, as on the desktop.
constexpr float kOutOfTheWay = 1000.0f;
// Detour's crowd states, as numbers.
constexpr int kStateWalking = 1;
constexpr int kTargetNone = 0, kTargetFailed = 1, kTargetValid = 2;
// Floats per agent read back after each update: position (3), velocity (3),
// desired velocity (3), state, target state, corner count, whether the last
// corner is the path's end, and the length through the corners.
constexpr int kAgentFloats = 14;

// clang-format off
EM_JS(int, JsCrowdCreate, (const void* key, const void* meshKey, int maxAgents, float maxRadius), {
    return parkNav.crowdCreate(key, meshKey, maxAgents, maxRadius);
});
EM_JS(void, JsCrowdFree, (const void* key), { parkNav.crowdFree(key); });
EM_JS(int, JsCrowdNearest, (const void* key, float x, float y, float z, float ex, float ey, float ez,
                            float* out), {
    return parkNav.crowdNearest(key, x, y, z, ex, ey, ez, HEAPF32, out);
});
EM_JS(int, JsCrowdAdd, (const void* key, float x, float y, float z, float radius, float height), {
    return parkNav.crowdAdd(key, x, y, z, radius, height);
});
EM_JS(void, JsCrowdRemove, (const void* key, int id), { parkNav.crowdRemove(key, id); });
EM_JS(void, JsCrowdParams, (const void* key, int id, float radius, float height, float accel, float speed,
                            float queryRange, float optimizeRange, float separation, int flags, int avoidType), {
    parkNav.crowdParams(key, id, radius, height, accel, speed, queryRange, optimizeRange, separation, flags,
                        avoidType);
});
EM_JS(void, JsCrowdCarry, (const void* key, int id, int ref, float x, float y, float z, float vx, float vz), {
    parkNav.crowdCarry(key, id, ref >>> 0, x, y, z, vx, vz);
});
EM_JS(int, JsCrowdMove, (const void* key, int id, int ref, float x, float y, float z), {
    return parkNav.crowdMove(key, id, ref >>> 0, x, y, z);
});
EM_JS(void, JsCrowdReset, (const void* key, int id), { parkNav.crowdReset(key, id); });
EM_JS(void, JsCrowdWarp, (const void* key, int id, int ref, float x, float y, float z), {
    parkNav.crowdWarp(key, id, ref >>> 0, x, y, z);
});
EM_JS(void, JsCrowdUpdate, (const void* key, float dt, const int* ids, int count, float* out), {
    parkNav.crowdUpdate(key, dt, HEAP32, ids, count, HEAPF32, out);
});
EM_JS(void, JsCrowdRead, (const void* key, int id, float* out), {
    parkNav.crowdRead(key, id, HEAPF32, out);
});
// clang-format on

}  // namespace

NavCrowd::NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings) : mesh_(mesh), settings_(settings) {
    PrepareAgents();
    if (!JsCrowdCreate(this, mesh_.impl_.get(), settings_.maxAgents, settings_.maxAgentRadius))
        throw std::runtime_error("NavCrowd: out of memory");
    straightScratch_.resize(agents_.size() * kAgentFloats);
}

NavCrowd::~NavCrowd() {
    JsCrowdFree(this);
}

uint32_t NavCrowd::Snap(Vector3 point, Vector3 extents, Vector3* nearest) const {
    float p[3];
    const int ref = JsCrowdNearest(this, point.x, point.y, point.z, extents.x, extents.y, extents.z, p);
    if (ref) *nearest = Vector3{p[0], p[1], p[2]};
    return static_cast<uint32_t>(ref);
}

void NavCrowd::ApplyParams(NavAgentId id) {
    const Agent& a = agents_[static_cast<size_t>(id.Value())];
    const Steering steer = SteeringOf(a);
    const float radius = std::clamp(a.params.radius, 0.0f, settings_.maxAgentRadius);
    JsCrowdParams(this, id.Value(), radius, std::max(a.params.height, 0.01f),
                  std::max(a.params.acceleration, 0.0f), steer.maxSpeed, steer.collisionQueryRange,
                  std::max(radius * 30.0f, 1.0f), steer.separationWeight, steer.updateFlags,
                  steer.avoidanceType);
}

void NavCrowd::Carry(NavAgentId id, Vector3 position, Vector3 velocity) {
    Agent& a = At(id);
    Vector3 at;
    const uint32_t ref = Snap(position, settings_.placementSearchExtents, &at);
    if (!ref) at = Vector3{position.x, position.y - kOutOfTheWay, position.z};
    JsCrowdCarry(this, id.Value(), static_cast<int>(ref), at.x, at.y, at.z, velocity.x, velocity.z);
    a.carriedAt = at;
    a.carriedVelocity = Vector3{velocity.x, 0.0f, velocity.z};
    activePositions_[static_cast<size_t>(a.denseIndex)] = a.carriedAt;
    activeVelocities_[static_cast<size_t>(a.denseIndex)] = a.carriedVelocity;
}

// The browser's navigation module gives no way to move an agent back along
// its corridor, so overlaps are resolved as Detour does (a later build of
// the browser's navigation from the desktop's sources brings the limit).
void NavCrowd::LimitPushes(float) {}
// Nor to move one aside along it: agents do not step out of a carried
// agent's lane, and one held up waits for the others' avoidance.
void NavCrowd::StepAside(float) {}

void NavCrowd::HoldCarried() {
    for (const NavAgentId id : activeIds_) {
        const Agent& a = agents_[static_cast<size_t>(id.Value())];
        if (!a.carried) continue;
        JsCrowdCarry(this, id.Value(), 0, a.carriedAt.x, a.carriedAt.y, a.carriedAt.z, a.carriedVelocity.x,
                     a.carriedVelocity.z);
        activePositions_[static_cast<size_t>(a.denseIndex)] = a.carriedAt;
        activeVelocities_[static_cast<size_t>(a.denseIndex)] = a.carriedVelocity;
    }
}

NavAgentId NavCrowd::AddAgent(Vector3 position, const NavAgentParams& params) {
    Vector3 nearest;
    if (!Snap(position, settings_.placementSearchExtents, &nearest)) return kNoNavAgent;
    const int index =
        JsCrowdAdd(this, nearest.x, nearest.y, nearest.z,
                   std::clamp(params.radius, 0.0f, settings_.maxAgentRadius), std::max(params.height, 0.01f));
    if (index < 0 || index >= settings_.maxAgents) return kNoNavAgent;
    const NavAgentId id(index);
    AdoptAgent(id, nearest, params);
    return id;
}

void NavCrowd::RemoveAgent(NavAgentId id) {
    At(id);
    JsCrowdRemove(this, id.Value());
    ForgetAgent(id);
}

void NavCrowd::ResetPath(NavAgentId id) {
    Agent& a = At(id);
    JsCrowdReset(this, id.Value());
    a.move = Move::Idle;
    a.partial = false;
}

bool NavCrowd::Warp(NavAgentId id, Vector3 position) {
    Agent& a = At(id);
    Vector3 nearest;
    const uint32_t ref = Snap(position, settings_.placementSearchExtents, &nearest);
    if (!ref) return false;
    JsCrowdWarp(this, id.Value(), static_cast<int>(ref), nearest.x, nearest.y, nearest.z);
    a.move = Move::Idle;
    a.partial = false;
    activePositions_[static_cast<size_t>(a.denseIndex)] = nearest;
    activeVelocities_[static_cast<size_t>(a.denseIndex)] = Vector3{};
    return true;
}

void NavCrowd::PlanPath(NavAgentId id) {
    Agent& a = agents_[static_cast<size_t>(id.Value())];
    // 0: no path; 1: complete; 2: ends short of the destination.
    const int planned = JsCrowdMove(this, id.Value(), static_cast<int>(a.destinationRef), a.destination.x,
                                    a.destination.y, a.destination.z);
    ++pathsPlanned_;
    if (planned == 0) {
        a.move = Move::Idle;
        a.partial = true;
        return;
    }
    BeginPath(a, planned == 2);
}

void NavCrowd::CheckArrival(NavAgentId id, float dt) {
    Agent& a = agents_[static_cast<size_t>(id.Value())];
    if (a.move != Move::Moving) return;
    const float* s = &straightScratch_[static_cast<size_t>(a.denseIndex) * kAgentFloats];
    const int targetState = static_cast<int>(s[10]);
    if (targetState == kTargetNone || targetState == kTargetFailed) {
        // The crowd gave up on the target (it left the mesh).
        JsCrowdReset(this, id.Value());
        a.move = Move::Idle;
        return;
    }
    if (targetState != kTargetValid) return;  // the crowd is re-planning
    float remaining = 0.0f;
    if (s[11] > 0.0f) {
        if (s[12] == 0.0f) return;  // the end is not in sight
        remaining = s[13];
    }
    if (!ArrivalDue(a, remaining, dt)) return;
    JsCrowdReset(this, id.Value());
    a.move = Move::Arrived;
    a.arrivedAt = Vector3{s[0], s[1], s[2]};
}

void NavCrowd::Update(float dt) {
    if (!(dt > 0.0f)) return;
    ++updateCount_;
    ServeQueue();
    const size_t n = activeIds_.size();
    // The page reads the ids as the ints they hold.
    static_assert(sizeof(NavAgentId) == sizeof(int) && std::is_standard_layout_v<NavAgentId>);
    JsCrowdUpdate(this, dt, reinterpret_cast<const int*>(activeIds_.data()), static_cast<int>(n),
                  straightScratch_.data());
    HoldCarried();
    for (size_t i = 0; i < n; ++i) {
        const float* s = &straightScratch_[i * kAgentFloats];
        activePositions_[i] = Vector3{s[0], s[1], s[2]};
        activeVelocities_[i] = Vector3{s[3], s[4], s[5]};
        if (static_cast<int>(s[9]) != kStateWalking) continue;
        CheckArrival(activeIds_[i], dt);
        WatchHeadway(activeIds_[i], dt);
    }
}

Vector3 NavCrowd::Position(NavAgentId id) const {
    return activePositions_[static_cast<size_t>(At(id).denseIndex)];
}

Vector3 NavCrowd::Velocity(NavAgentId id) const {
    return activeVelocities_[static_cast<size_t>(At(id).denseIndex)];
}

Vector3 NavCrowd::DesiredVelocity(NavAgentId id) const {
    float s[kAgentFloats];
    At(id);
    JsCrowdRead(this, id.Value(), s);
    return Vector3{s[6], s[7], s[8]};
}

float NavCrowd::ComputeRemaining(NavAgentId id) const {
    const Agent& a = At(id);
    const float* s = &straightScratch_[static_cast<size_t>(a.denseIndex) * kAgentFloats];
    if (s[11] > 0.0f && s[12] != 0.0f) return s[13];
    return Vector3::Distance(Position(id), a.destination);
}

size_t NavCrowd::MemoryBytes() const {
    // Ours only: the crowd's own memory is in the navigation module.
    return agents_.capacity() * sizeof(Agent) + queue_.capacity() * sizeof(NavAgentId) +
           activeIds_.capacity() * sizeof(NavAgentId) +
           (activePositions_.capacity() + activeVelocities_.capacity()) * sizeof(Vector3) +
           straightScratch_.capacity() * sizeof(float);
}

}  // namespace engine
