// The browser's crowd: DetourCrowd in the navigation module (see
// WebNavMesh.cpp), with the same bookkeeping as the desktop crowd around
// it: a first-in first-out queue of path requests served a few per update,
// arrival by the rest of the path or by a stall near the end, and the
// priority-0 agents that ignore everyone. Paths are planned on the other
// side when a request is served; the crowd follows them and re-plans as
// Detour does. Each update reads every agent's state back in one call.
//
// What differs from the desktop: the rest of a path that is not yet in
// sight of the agent's look-ahead corners is measured as a straight line.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/nav/NavCrowd.h"
#include "platform/nav/NavMesh.h"

namespace engine {
namespace {

// Keeps each agent's goal and progress here while the navigation module does the steering. agents_
// is indexed by the module's id; activeIds_, activePositions_ and activeVelocities_ are packed
// arrays that share an order, and denseIndex leads from an agent to its place in them.
// SetDestination only snaps the point and queues the id. Update then serves the queue, steps the
// crowd, copies positions and velocities back and tests for arrival, in that order. Position and
// Velocity answer from those copies, whereas DesiredVelocity asks the module.
constexpr float kIgnoreOthersRange = 1e-3f;
constexpr float kSameDestination = 0.01f;
constexpr float kStallRadii = 3.0f;
constexpr float kStallSeconds = 0.5f;
constexpr float kProgressEpsilon = 0.01f;
// Detour's crowd flags and states, as numbers.
constexpr int kAvoidance = 2, kSeparation = 16;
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
// Returns the reference of the mesh polygon found, which callers test against 0 for none, and
// writes the nearest point as three floats to out.
EM_JS(int, JsCrowdNearest, (const void* key, float x, float y, float z, float ex, float ey, float ez,
                            float* out), {
    return parkNav.crowdNearest(key, x, y, z, ex, ey, ez, HEAPF32, out);
});
EM_JS(int, JsCrowdAdd, (const void* key, float x, float y, float z, float radius, float height), {
    return parkNav.crowdAdd(key, x, y, z, radius, height);
});
EM_JS(void, JsCrowdRemove, (const void* key, int id), { parkNav.crowdRemove(key, id); });
EM_JS(void, JsCrowdParams, (const void* key, int id, float radius, float height, float accel, float speed,
                            float queryRange, float optimizeRange, float separation, int flags), {
    parkNav.crowdParams(key, id, radius, height, accel, speed, queryRange, optimizeRange, separation, flags);
});
// A polygon reference is unsigned but crosses as a signed int. The shift by zero undoes that in
// JavaScript: 0x80000001 arrives as -2147483647 and becomes 2147483649 again.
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

// The module knows this crowd by the address of the object, so the object must stay where it was
// built until the destructor frees the entry. The packed arrays reserve room for maxAgents up
// front and do not reallocate as agents are added.
NavCrowd::NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings) : mesh_(mesh), settings_(settings) {
    if (settings_.maxAgents <= 0 || settings_.maxAgents > 65535)
        throw std::invalid_argument("NavCrowd: maxAgents must lie in 1..65535");
    // Written as a negated comparison so that NaN is refused too.
    if (!(settings_.maxAgentRadius > 0.0f))
        throw std::invalid_argument("NavCrowd: maxAgentRadius must be > 0");
    // With a budget of zero the queue would never drain, so at least one path is served per
    // update.
    settings_.maxPathsPerUpdate = std::max(1, settings_.maxPathsPerUpdate);
    if (!JsCrowdCreate(this, mesh_.impl_.get(), settings_.maxAgents, settings_.maxAgentRadius))
        throw std::runtime_error("NavCrowd: out of memory");
    agents_.resize(static_cast<size_t>(settings_.maxAgents));
    // One slot per agent is enough, because inQueue keeps an id from standing in the ring twice.
    queue_.resize(static_cast<size_t>(settings_.maxAgents));
    activeIds_.reserve(agents_.size());
    activePositions_.reserve(agents_.size());
    activeVelocities_.reserve(agents_.size());
    straightScratch_.resize(agents_.size() * kAgentFloats);
}

NavCrowd::~NavCrowd() {
    JsCrowdFree(this);
}

// Throws for an id out of range and for one whose agent was removed. Code that skips this check,
// such as ApplyParams and PlanPath, relies on its caller for a valid id.
NavCrowd::Agent& NavCrowd::At(int id) {
    if (id < 0 || id >= settings_.maxAgents || !agents_[static_cast<size_t>(id)].active)
        throw std::out_of_range("NavCrowd: no agent with id " + std::to_string(id));
    return agents_[static_cast<size_t>(id)];
}

const NavCrowd::Agent& NavCrowd::At(int id) const {
    return const_cast<NavCrowd*>(this)->At(id);
}

bool NavCrowd::IsActive(int id) const {
    return id >= 0 && id < settings_.maxAgents && agents_[static_cast<size_t>(id)].active;
}

// Sends limited copies of the parameters to the module and leaves a.params as the caller gave
// them. Any change to a value used here needs another call to take effect.
void NavCrowd::ApplyParams(int id) {
    const Agent& a = agents_[static_cast<size_t>(id)];
    const float radius = std::clamp(a.params.radius, 0.0f, settings_.maxAgentRadius);
    // Stopping is a speed of zero, so the path is kept and the agent can go on later.
    const float speed = a.stopped ? 0.0f : std::max(a.params.speed, 0.0f);
    const bool alone = a.params.avoidancePriority <= 0;
    const int flags = alone ? (a.params.updateFlags & ~(kAvoidance | kSeparation)) : a.params.updateFlags;
    // The ranges grow with the radius but not below 1: radius 0.5 gives a query range of 6 and an
    // optimize range of 15, radius 0.05 gives 1 and 1.5. A priority of 0 or less shrinks the query
    // range to 0.001 and the separation weight to 0.
    JsCrowdParams(this, id, radius, std::max(a.params.height, 0.01f), std::max(a.params.acceleration, 0.0f),
                  speed, alone ? kIgnoreOthersRange : std::max(radius * 12.0f, 1.0f),
                  std::max(radius * 30.0f, 1.0f), alone ? 0.0f : 2.0f, flags);
}

// Returns -1 when no mesh lies within the search extents or when the module gives no usable id.
// The agent starts at the snapped point, not at the position passed in.
int NavCrowd::AddAgent(Vector3 position, const NavAgentParams& params) {
    float nearest[3];
    const Vector3 e = settings_.placementSearchExtents;
    if (!JsCrowdNearest(this, position.x, position.y, position.z, e.x, e.y, e.z, nearest)) return -1;
    const int id =
        JsCrowdAdd(this, nearest[0], nearest[1], nearest[2],
                   std::clamp(params.radius, 0.0f, settings_.maxAgentRadius), std::max(params.height, 0.01f));
    if (id < 0 || id >= settings_.maxAgents) return -1;
    Agent& a = agents_[static_cast<size_t>(id)];
    const bool inQueue = a.inQueue;  // a stale ring entry of a removed agent stays valid
    a = Agent{};
    // Clearing this flag for a reused id would let SetDestination queue the id a second time, and
    // the ring could then outgrow its slots.
    a.inQueue = inQueue;
    a.params = params;
    a.active = true;
    a.destination = Vector3{nearest[0], nearest[1], nearest[2]};
    a.arrivedAt = a.destination;
    a.denseIndex = static_cast<int>(activeIds_.size());
    activeIds_.push_back(id);
    activePositions_.push_back(a.destination);
    activeVelocities_.push_back(Vector3{});
    ApplyParams(id);
    return id;
}

void NavCrowd::RemoveAgent(int id) {
    Agent& a = At(id);
    JsCrowdRemove(this, id);
    const int last = static_cast<int>(activeIds_.size()) - 1;
    const int di = a.denseIndex;
    // The last agent fills the gap, which keeps the arrays packed without shifting them. Removing
    // 4 from ids 4, 7, 9 leaves 9, 7, and agent 9 must then be told its new index 0.
    if (di != last) {
        const int moved = activeIds_[static_cast<size_t>(last)];
        activeIds_[static_cast<size_t>(di)] = moved;
        activePositions_[static_cast<size_t>(di)] = activePositions_[static_cast<size_t>(last)];
        activeVelocities_[static_cast<size_t>(di)] = activeVelocities_[static_cast<size_t>(last)];
        agents_[static_cast<size_t>(moved)].denseIndex = di;
    }
    activeIds_.pop_back();
    activePositions_.pop_back();
    activeVelocities_.pop_back();
    // An entry still in the queue is not searched for; Update drops it when it sees the agent
    // inactive.
    a.active = false;
    a.move = Move::Idle;
    a.denseIndex = -1;
}

bool NavCrowd::SetDestination(int id, Vector3 point) {
    Agent& a = At(id);
    float nearest[3];
    const Vector3 e = settings_.destinationSearchExtents;
    const int ref = JsCrowdNearest(this, point.x, point.y, point.z, e.x, e.y, e.z, nearest);
    // On failure the earlier destination and any move towards it stay as they were.
    if (!ref) return false;
    const Vector3 snapped{nearest[0], nearest[1], nearest[2]};
    const bool same = Vector3::Distance(snapped, a.destination) < kSameDestination;
    // Asking again for the same point costs no new path, so a caller may repeat its request every
    // frame.
    if (same && (a.move == Move::Queued || a.move == Move::Moving)) return true;
    if (same && a.move == Move::Arrived) {
        const Vector3 now = Position(id);
        const float dx = now.x - a.arrivedAt.x, dz = now.z - a.arrivedAt.z;
        // An arrived agent stays put until it has been pushed more than its own radius away,
        // measured on the ground plane. With radius 0.5, a shift of 0.4 (0.16 against 0.25)
        // changes nothing, while 0.6 (0.36) plans a new path.
        if (dx * dx + dz * dz <= a.params.radius * a.params.radius) return true;
    }
    a.destination = snapped;
    a.destinationRef = static_cast<uint32_t>(ref);
    a.move = Move::Queued;
    a.partial = false;
    // An agent already waiting keeps its place and is served with the newest destination. A new
    // entry goes behind the last one, wrapping round: with 4 slots, head 3 and 2 entries it takes
    // slot (3 + 2) % 4 = 1.
    if (!a.inQueue) {
        queue_[(queueHead_ + queueSize_) % queue_.size()] = id;
        ++queueSize_;
        a.inQueue = true;
    }
    return true;
}

void NavCrowd::ResetPath(int id) {
    Agent& a = At(id);
    JsCrowdReset(this, id);
    // An entry left in the queue is dropped by Update, since the move is no longer Queued.
    a.move = Move::Idle;
    a.partial = false;
}

bool NavCrowd::Warp(int id, Vector3 position) {
    Agent& a = At(id);
    float nearest[3];
    const Vector3 e = settings_.placementSearchExtents;
    const int ref = JsCrowdNearest(this, position.x, position.y, position.z, e.x, e.y, e.z, nearest);
    if (!ref) return false;
    JsCrowdWarp(this, id, ref, nearest[0], nearest[1], nearest[2]);
    a.move = Move::Idle;
    a.partial = false;
    // Copied at once so that Position and Velocity are right before the next update.
    activePositions_[static_cast<size_t>(a.denseIndex)] = Vector3{nearest[0], nearest[1], nearest[2]};
    activeVelocities_[static_cast<size_t>(a.denseIndex)] = Vector3{};
    return true;
}

void NavCrowd::SetStopped(int id, bool stopped) {
    Agent& a = At(id);
    if (a.stopped == stopped) return;
    a.stopped = stopped;
    ApplyParams(id);
}

void NavCrowd::PlanPath(int id) {
    Agent& a = agents_[static_cast<size_t>(id)];
    // 0: no path; 1: complete; 2: ends short of the destination.
    const int planned = JsCrowdMove(this, id, static_cast<int>(a.destinationRef), a.destination.x,
                                    a.destination.y, a.destination.z);
    ++pathsPlanned_;
    if (planned == 0) {
        // Idle together with partial is how a failed plan shows to callers.
        a.move = Move::Idle;
        a.partial = true;
        return;
    }
    a.move = Move::Moving;
    a.partial = planned == 2;
    // Larger than any real distance, so the first reading counts as progress and starts the stall
    // clock afresh.
    a.bestRemaining = 1e30f;
    a.stallTime = 0.0f;
}

// Called by Update once this step's rows have been read back, for walking agents only.
void NavCrowd::CheckArrival(int id, float dt) {
    Agent& a = agents_[static_cast<size_t>(id)];
    if (a.move != Move::Moving) return;
    const float* s = &straightScratch_[static_cast<size_t>(a.denseIndex) * kAgentFloats];
    const int targetState = static_cast<int>(s[10]);
    if (targetState == kTargetNone || targetState == kTargetFailed) {
        JsCrowdReset(this, id);
        a.move = Move::Idle;
        return;
    }
    if (targetState != kTargetValid) return;  // the crowd is re-planning
    float remaining = 0.0f;
    // With a valid target and no corners left, remaining stays 0 and the agent has arrived. With
    // corners but no end in sight, neither progress nor stall is counted.
    if (s[11] > 0.0f) {
        if (s[12] == 0.0f) return;  // the end is not in sight
        remaining = s[13];
    }
    const float stop = std::max(a.params.stoppingDistance, settings_.arrivalTolerance);
    if (remaining < a.bestRemaining - kProgressEpsilon) {
        a.bestRemaining = remaining;
        a.stallTime = 0.0f;
    } else {
        a.stallTime += dt;
    }
    // Agents sent to one point cannot all stand on it, so one that gets no nearer for half a
    // second arrives where it is, if close enough. With a stop distance of 0.1 and radius 0.5 that
    // means within 0.1 + 3 * 0.5 = 1.6. Agents held by SetStopped are left out, as they stand
    // still on purpose.
    const bool stalled =
        !a.stopped && a.stallTime >= kStallSeconds && remaining <= stop + kStallRadii * a.params.radius;
    if (remaining > stop && !stalled) return;
    JsCrowdReset(this, id);
    a.move = Move::Arrived;
    // The agent's actual place, which may be short of the destination; SetDestination measures
    // later pushes from here.
    a.arrivedAt = Vector3{s[0], s[1], s[2]};
}

void NavCrowd::Update(float dt) {
    // A step of zero, a negative one or NaN does nothing at all, not even serve the queue.
    if (!(dt > 0.0f)) return;
    ++updateCount_;
    int planned = 0;
    while (planned < settings_.maxPathsPerUpdate && queueSize_ > 0) {
        const int id = queue_[queueHead_];
        queueHead_ = (queueHead_ + 1) % queue_.size();
        --queueSize_;
        Agent& a = agents_[static_cast<size_t>(id)];
        // Cleared before the entry can be dropped; otherwise a dropped id could not be queued
        // again. Dropped entries do not use up the budget: with a budget of 2, a removed agent
        // followed by A, B and C still gets A and B planned.
        a.inQueue = false;
        if (!a.active || a.move != Move::Queued) continue;
        PlanPath(id);
        ++planned;
    }
    const size_t n = activeIds_.size();
    JsCrowdUpdate(this, dt, activeIds_.data(), static_cast<int>(n), straightScratch_.data());
    for (size_t i = 0; i < n; ++i) {
        const float* s = &straightScratch_[i * kAgentFloats];
        activePositions_[i] = Vector3{s[0], s[1], s[2]};
        activeVelocities_[i] = Vector3{s[3], s[4], s[5]};
        // Agents in another state still had their position and velocity copied above, but are not
        // tested for arrival.
        if (static_cast<int>(s[9]) != kStateWalking) continue;
        CheckArrival(activeIds_[i], dt);
    }
}

Vector3 NavCrowd::Position(int id) const {
    return activePositions_[static_cast<size_t>(At(id).denseIndex)];
}

Vector3 NavCrowd::Velocity(int id) const {
    return activeVelocities_[static_cast<size_t>(At(id).denseIndex)];
}

Vector3 NavCrowd::DesiredVelocity(int id) const {
    float s[kAgentFloats];
    // Called only for its check, so that a bad id throws before it reaches the module.
    At(id);
    JsCrowdRead(this, id, s);
    return Vector3{s[6], s[7], s[8]};
}

Vector3 NavCrowd::Destination(int id) const {
    return At(id).destination;
}

float NavCrowd::ComputeRemaining(int id) const {
    const Agent& a = At(id);
    const float* s = &straightScratch_[static_cast<size_t>(a.denseIndex) * kAgentFloats];
    if (s[11] > 0.0f && s[12] != 0.0f) return s[13];
    return Vector3::Distance(Position(id), a.destination);
}

// Zero is returned for idle agents too, including those for which no path was found, so it does
// not prove arrival; HasArrived does.
float NavCrowd::RemainingDistance(int id) const {
    const Agent& a = At(id);
    switch (a.move) {
        case Move::Idle:
        case Move::Arrived:
            return 0.0f;
        case Move::Queued:
            return Vector3::Distance(Position(id), a.destination);
        case Move::Moving:
            break;
    }
    return ComputeRemaining(id);
}

bool NavCrowd::PathPending(int id) const {
    return At(id).move == Move::Queued;
}
bool NavCrowd::HasPath(int id) const {
    return At(id).move == Move::Moving;
}
// True both for a path that ends short and when none was found: the first leaves the agent moving,
// the second idle.
bool NavCrowd::PathPartial(int id) const {
    return At(id).partial;
}
bool NavCrowd::HasArrived(int id) const {
    return At(id).move == Move::Arrived;
}
bool NavCrowd::IsStopped(int id) const {
    return At(id).stopped;
}
const NavAgentParams& NavCrowd::Params(int id) const {
    return At(id).params;
}

void NavCrowd::SetParams(int id, const NavAgentParams& params) {
    At(id).params = params;
    ApplyParams(id);
}

void NavCrowd::SetSpeed(int id, float speed) {
    At(id).params.speed = speed;
    ApplyParams(id);
}

void NavCrowd::SetAcceleration(int id, float acceleration) {
    At(id).params.acceleration = acceleration;
    ApplyParams(id);
}

// Only CheckArrival uses this distance, so the module need not be told.
void NavCrowd::SetStoppingDistance(int id, float distance) {
    At(id).params.stoppingDistance = distance;
}

void NavCrowd::SetAvoidancePriority(int id, int priority) {
    Agent& a = At(id);
    priority = std::clamp(priority, 0, 99);
    if (a.params.avoidancePriority == priority) return;
    a.params.avoidancePriority = priority;
    ApplyParams(id);
}

size_t NavCrowd::MemoryBytes() const {
    // Ours only: the crowd's own memory is in the navigation module.
    return agents_.capacity() * sizeof(Agent) + queue_.capacity() * sizeof(int) +
           activeIds_.capacity() * sizeof(int) +
           (activePositions_.capacity() + activeVelocities_.capacity()) * sizeof(Vector3) +
           straightScratch_.capacity() * sizeof(float);
}

}  // namespace engine
