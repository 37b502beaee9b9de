// The crowd's own bookkeeping, apart from the Detour steps in NavCrowd.cpp:
// agent records, the first-in first-out queue of path requests, the arrival rule
// and the per-agent settings.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "nav/NavCrowd.h"

namespace engine {

namespace {

// Two destinations closer than this (world units) are the same destination.
constexpr float kSameDestination = 0.01f;
// An agent held off its end point (avoidance keeps it about one radius from
// the mesh border, and others may stand on the spot) is taken to have
// arrived when it is this many radii from the end, beyond its stopping
// distance, and has made no progress for kStallSeconds.
constexpr float kStallRadii = 3.0f;
constexpr float kStallSeconds = 0.5f;
constexpr float kProgressEpsilon = 0.01f;
// Neighbour search radius of a carried agent: small enough that it never
// sees another agent, so nothing in the crowd pushes it.
constexpr float kIgnoreOthersRange = 1e-3f;
// How hard walking agents keep apart from their neighbours: a small weight,
// enough for two to pass each other at a corner.
constexpr float kSeparationWeight = 0.5f;
// Held up (see NavCrowd.h): no more headway than kHeadway (world units) and
// kHeadwayShare of its pace for kHeldUpSeconds, plus kHeldUpPerLevel for
// each priority level above the lowest precedence and kHeldUpPerId for each
// agent id (modulo 100), while further than kHeldUpNearEnd from the
// destination; then kStepAsideSeconds of stepping aside.
constexpr float kHeadway = 0.2f;
constexpr float kHeadwayShare = 0.25f;
constexpr float kHeldUpSeconds = 1.5f;
constexpr float kHeldUpPerLevel = 0.01f;
constexpr float kHeldUpPerId = 0.003f;
constexpr float kHeldUpNearEnd = 1.0f;
constexpr float kStepAsideSeconds = 0.6f;

float FlatDistance(Vector3 a, Vector3 b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

void NavCrowd::PrepareAgents() {
    if (settings_.maxAgents <= 0 || settings_.maxAgents > 65535)
        throw std::invalid_argument("NavCrowd: maxAgents must lie in 1..65535");
    if (!(settings_.maxAgentRadius > 0.0f))
        throw std::invalid_argument("NavCrowd: maxAgentRadius must be > 0");
    settings_.maxPathsPerUpdate = std::max(1, settings_.maxPathsPerUpdate);
    agents_.resize(static_cast<size_t>(settings_.maxAgents));
    queue_.resize(static_cast<size_t>(settings_.maxAgents));
    activeIds_.reserve(agents_.size());
    activePositions_.reserve(agents_.size());
    activeVelocities_.reserve(agents_.size());
    movingCarried_.reserve(agents_.size());
}

NavCrowd::Steering NavCrowd::SteeringOf(const Agent& a) const {
    const float radius = std::clamp(a.params.radius, 0.0f, settings_.maxAgentRadius);
    if (a.carried) return {0, kIgnoreOthersRange, 0.0f, 0.0f, kAvoidGiveWay};
    Steering s{a.params.updateFlags, std::max(radius * 12.0f, 1.0f), kSeparationWeight,
               a.stopped ? 0.0f : std::max(a.params.speed, 0.0f), kAvoidGiveWay};
    if (a.params.avoidancePriority <= 0) {
        // Goes first: holds its way and does not step aside.
        s.separationWeight = 0.0f;
        s.avoidanceType = kAvoidGoFirst;
    }
    return s;
}

NavAgentId NavCrowd::AddCarriedAgent(Vector3 position, float radius, float height) {
    NavAgentParams params;
    params.radius = radius;
    params.height = height;
    params.speed = 0.0f;
    params.acceleration = 0.0f;
    params.avoidancePriority = 0;
    params.updateFlags = 0;
    const NavAgentId id = AddAgent(position, params);
    if (id == kNoNavAgent) return kNoNavAgent;
    At(id).carried = true;
    ApplyParams(id);
    Carry(id, position, Vector3{});
    return id;
}

NavCrowd::Agent& NavCrowd::At(NavAgentId id) {
    if (!IsActive(id)) throw std::out_of_range("NavCrowd: no agent with id " + std::to_string(id.Value()));
    return agents_[static_cast<size_t>(id.Value())];
}

const NavCrowd::Agent& NavCrowd::At(NavAgentId id) const {
    return const_cast<NavCrowd*>(this)->At(id);
}

bool NavCrowd::IsActive(NavAgentId id) const {
    return id.Value() >= 0 && id.Value() < settings_.maxAgents &&
           agents_[static_cast<size_t>(id.Value())].active;
}

void NavCrowd::AdoptAgent(NavAgentId id, Vector3 position, const NavAgentParams& params) {
    Agent& a = agents_[static_cast<size_t>(id.Value())];
    const bool inQueue = a.inQueue;  // a stale ring entry of a removed agent stays valid
    a = Agent{};
    a.inQueue = inQueue;
    a.params = params;
    a.active = true;
    a.destination = position;
    a.arrivedAt = position;
    a.headwayAt = position;
    a.denseIndex = static_cast<int>(activeIds_.size());
    activeIds_.push_back(id);
    activePositions_.push_back(position);
    activeVelocities_.push_back(Vector3{});
    ApplyParams(id);
}

void NavCrowd::ForgetAgent(NavAgentId id) {
    Agent& a = agents_[static_cast<size_t>(id.Value())];
    // Swap-remove from the dense arrays.
    const int last = static_cast<int>(activeIds_.size()) - 1;
    const int di = a.denseIndex;
    if (di != last) {
        const NavAgentId moved = activeIds_[static_cast<size_t>(last)];
        activeIds_[static_cast<size_t>(di)] = moved;
        activePositions_[static_cast<size_t>(di)] = activePositions_[static_cast<size_t>(last)];
        activeVelocities_[static_cast<size_t>(di)] = activeVelocities_[static_cast<size_t>(last)];
        agents_[static_cast<size_t>(moved.Value())].denseIndex = di;
    }
    activeIds_.pop_back();
    activePositions_.pop_back();
    activeVelocities_.pop_back();
    a.active = false;
    a.move = Move::Idle;
    a.denseIndex = -1;
}

bool NavCrowd::SetDestination(NavAgentId id, Vector3 point) {
    Agent& a = At(id);
    // Until the mesh is re-cut (MeshChanged) the same point snaps to the
    // same place: callers that repeat their destination cost no mesh search.
    if (!a.haveRequest || !(a.requested == point)) {
        a.requestRef = Snap(point, settings_.destinationSearchExtents, &a.requestSnapped);
        a.requested = point;
        a.haveRequest = true;
    }
    const uint32_t ref = a.requestRef;
    if (!ref) return false;
    const Vector3 snapped = a.requestSnapped;
    const bool same = Vector3::Distance(snapped, a.destination) < kSameDestination;
    if (same && (a.move == Move::Queued || a.move == Move::Moving)) return true;
    if (same && a.move == Move::Arrived) {
        // Still standing where it arrived: nothing to do. Pushed away since:
        // walk back.
        const Vector3 now = Position(id);
        const float dx = now.x - a.arrivedAt.x, dz = now.z - a.arrivedAt.z;
        if (dx * dx + dz * dz <= a.params.radius * a.params.radius) return true;
    }
    a.destination = snapped;
    a.destinationRef = ref;
    a.move = Move::Queued;
    a.partial = false;
    if (!a.inQueue) {
        queue_[(queueHead_ + queueSize_) % queue_.size()] = id;
        ++queueSize_;
        a.inQueue = true;
    }
    return true;
}

void NavCrowd::MeshChanged() {
    for (const NavAgentId id : activeIds_) {
        Agent& a = agents_[static_cast<size_t>(id.Value())];
        a.haveRequest = false;
        // A queued request may point into a tile that was cut anew.
        if (a.move == Move::Queued) {
            Vector3 snapped;
            a.destinationRef = Snap(a.destination, settings_.destinationSearchExtents, &snapped);
            if (a.destinationRef) {
                a.destination = snapped;
            } else {
                a.move = Move::Idle;
            }
        }
    }
}

void NavCrowd::ServeQueue() {
    int planned = 0;
    while (planned < settings_.maxPathsPerUpdate && queueSize_ > 0) {
        const NavAgentId id = queue_[queueHead_];
        queueHead_ = (queueHead_ + 1) % queue_.size();
        --queueSize_;
        Agent& a = agents_[static_cast<size_t>(id.Value())];
        a.inQueue = false;
        if (!a.active || a.move != Move::Queued) continue;  // removed or reset since it asked
        PlanPath(id);
        ++planned;
    }
}

void NavCrowd::BeginPath(Agent& a, bool partial) {
    a.move = Move::Moving;
    a.partial = partial;
    a.bestRemaining = 1e30f;
    a.stallTime = 0.0f;
}

bool NavCrowd::ArrivalDue(Agent& a, float remaining, float dt) {
    const float stop = std::max(a.params.stoppingDistance, settings_.arrivalTolerance);
    if (remaining < a.bestRemaining - kProgressEpsilon) {
        a.bestRemaining = remaining;
        a.stallTime = 0.0f;
    } else {
        a.stallTime += dt;
    }
    const bool stalled =
        !a.stopped && a.stallTime >= kStallSeconds && remaining <= stop + kStallRadii * a.params.radius;
    return remaining <= stop || stalled;
}

void NavCrowd::WatchHeadway(NavAgentId id, float dt) {
    Agent& a = agents_[static_cast<size_t>(id.Value())];
    const Vector3 at = activePositions_[static_cast<size_t>(a.denseIndex)];
    const bool walking = a.move == Move::Moving && !a.stopped && !a.carried;
    if (a.stepAsideTime > 0.0f) {
        a.stepAsideTime -= dt;
        if (a.stepAsideTime > 0.0f && walking) return;
        a.stepAsideTime = 0.0f;
    } else if (walking && FlatDistance(at, a.destination) > kHeldUpNearEnd &&
               FlatDistance(at, a.headwayAt) <=
                   kHeadway + kHeadwayShare * std::max(a.params.speed, 0.0f) * (a.heldUpTime + dt)) {
        a.heldUpTime += dt;
        const int level = 99 - std::clamp(a.params.avoidancePriority, 0, 99);
        const float wait = kHeldUpSeconds + kHeldUpPerLevel * static_cast<float>(level) +
                           kHeldUpPerId * static_cast<float>(id.Value() % 100);
        if (a.heldUpTime < wait) return;
        a.stepAsideTime = kStepAsideSeconds;
        a.stepAsideSide = 1.0f;
    }
    a.headwayAt = at;
    a.heldUpTime = 0.0f;
}

Vector3 NavCrowd::Destination(NavAgentId id) const {
    return At(id).destination;
}

float NavCrowd::RemainingDistance(NavAgentId id) const {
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
    if (a.remainingStamp != updateCount_) {
        a.remainingCache = ComputeRemaining(id);
        a.remainingStamp = updateCount_;
    }
    return a.remainingCache;
}

bool NavCrowd::PathPending(NavAgentId id) const {
    return At(id).move == Move::Queued;
}
bool NavCrowd::HasPath(NavAgentId id) const {
    return At(id).move == Move::Moving;
}
bool NavCrowd::PathPartial(NavAgentId id) const {
    return At(id).partial;
}
bool NavCrowd::HasArrived(NavAgentId id) const {
    return At(id).move == Move::Arrived;
}
bool NavCrowd::IsStopped(NavAgentId id) const {
    return At(id).stopped;
}
const NavAgentParams& NavCrowd::Params(NavAgentId id) const {
    return At(id).params;
}

void NavCrowd::SetParams(NavAgentId id, const NavAgentParams& params) {
    At(id).params = params;
    ApplyParams(id);
}

void NavCrowd::SetSpeed(NavAgentId id, float speed) {
    At(id).params.speed = speed;
    ApplyParams(id);
}

void NavCrowd::SetAcceleration(NavAgentId id, float acceleration) {
    At(id).params.acceleration = acceleration;
    ApplyParams(id);
}

void NavCrowd::SetStopped(NavAgentId id, bool stopped) {
    Agent& a = At(id);
    if (a.stopped == stopped) return;
    a.stopped = stopped;
    ApplyParams(id);
}

void NavCrowd::SetStoppingDistance(NavAgentId id, float distance) {
    At(id).params.stoppingDistance = distance;
}

void NavCrowd::SetAvoidancePriority(NavAgentId id, int priority) {
    Agent& a = At(id);
    priority = std::clamp(priority, 0, 99);
    if (a.params.avoidancePriority == priority) return;
    a.params.avoidancePriority = priority;
    ApplyParams(id);
}

}  // namespace engine
