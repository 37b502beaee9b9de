#include "nav/NavCrowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourNode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "nav/NavMesh.h"

namespace engine {

namespace {

static_assert(sizeof(dtPolyRef) == sizeof(uint32_t), "path scratch holds 32-bit polygon refs");

// The crowd's path corridors hold at most this many polygons; longer paths
// are cut and the crowd re-plans the rest as the agent nears the cut.
constexpr int kCorridorPolys = 256;
// A carried agent off the mesh is kept this far below where it is, out of
// every neighbour search (those skip agents a body's height above or below).
constexpr float kOutOfTheWay = 1000.0f;
// The crowd moves an agent at most this many times its top speed in one
// step, plus kLeastPush (units per second) for one standing still. Detour
// resolves overlaps by displacing agents at once, whatever the depth: a
// body that the keeper walks into would jump aside in a single frame.
constexpr float kMostPushed = 1.25f;
constexpr float kLeastPush = 0.25f;
// An agent steps out of the lane a carried agent moving faster than
// kLaneSpeed (units per second) covers in the next kLaneSeconds, kLaneMargin
// (world units) wider than the two bodies.
constexpr float kLaneSpeed = 0.5f;
constexpr float kLaneSeconds = 0.8f;
constexpr float kLaneMargin = 0.05f;
// A step aside that moved the agent less than this share of the way asked
// for met a wall: it steps to the other side.
constexpr float kWallShare = 0.5f;

Vector3 ToVector(const float* v) {
    return {v[0], v[1], v[2]};
}

// The walkable polygon nearest `point` within `extents` (half sizes, world
// units) and the nearest point on it; 0 when there is none.
dtPolyRef NearestPoly(const dtNavMeshQuery& query, const dtQueryFilter* filter, Vector3 point,
                      Vector3 extents, float nearest[3]) {
    const float p[3] = {point.x, point.y, point.z};
    const float ext[3] = {extents.x, extents.y, extents.z};
    dtPolyRef ref = 0;
    query.findNearestPoly(p, ext, filter, &ref, nearest);
    return ref;
}

float PathLengthFrom(const float* start, const float* corners, int count) {
    float total = 0.0f;
    const float* prev = start;
    for (int i = 0; i < count; ++i) {
        const float* corner = &corners[static_cast<size_t>(i) * 3];
        total += dtVdist(prev, corner);
        prev = corner;
    }
    return total;
}

}  // namespace

NavCrowd::NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings) : mesh_(mesh), settings_(settings) {
    PrepareAgents();
    crowd_ = dtAllocCrowd();
    planner_ = dtAllocNavMeshQuery();
    if (!crowd_ || !planner_ ||
        !crowd_->init(settings_.maxAgents, settings_.maxAgentRadius, mesh_.Detour()) ||
        dtStatusFailed(planner_->init(mesh_.Detour(), std::max(64, settings_.plannerMaxNodes)))) {
        dtFreeCrowd(crowd_);
        dtFreeNavMeshQuery(planner_);
        throw std::runtime_error("NavCrowd: out of memory");
    }
    // Avoidance quality 0, used by every agent: a medium setting that keeps
    // thousands of agents affordable.
    dtObstacleAvoidanceParams avoid;
    std::memcpy(&avoid, crowd_->getObstacleAvoidanceParams(0), sizeof(avoid));
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 1;
    crowd_->setObstacleAvoidanceParams(kAvoidGiveWay, &avoid);
    // Who goes first holds to the velocity it wants twice as much, so the
    // others make most of the room.
    avoid.weightDesVel *= 2.0f;
    crowd_->setObstacleAvoidanceParams(kAvoidGoFirst, &avoid);
    pathScratch_.resize(kCorridorPolys);
    straightScratch_.resize(static_cast<size_t>(kCorridorPolys + 2) * 3);
}

NavCrowd::~NavCrowd() {
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(planner_);
}

void NavCrowd::ApplyParams(NavAgentId id) {
    const Agent& a = agents_[static_cast<size_t>(id.Value())];
    const Steering steer = SteeringOf(a);
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof(p));
    p.radius = std::clamp(a.params.radius, 0.0f, settings_.maxAgentRadius);
    p.height = std::max(a.params.height, 0.01f);
    p.maxAcceleration = std::max(a.params.acceleration, 0.0f);
    p.maxSpeed = steer.maxSpeed;
    p.pathOptimizationRange = std::max(p.radius * 30.0f, 1.0f);
    p.obstacleAvoidanceType = static_cast<unsigned char>(steer.avoidanceType);
    p.queryFilterType = 0;
    p.updateFlags = steer.updateFlags;
    p.collisionQueryRange = steer.collisionQueryRange;
    p.separationWeight = steer.separationWeight;
    crowd_->updateAgentParameters(id.Value(), &p);
}

void NavCrowd::Carry(NavAgentId id, Vector3 position, Vector3 velocity) {
    Agent& a = At(id);
    dtCrowdAgent* ag = crowd_->getEditableAgent(id.Value());
    Vector3 snapped;
    const dtPolyRef ref = Snap(position, settings_.placementSearchExtents, &snapped);
    float at[3] = {snapped.x, snapped.y, snapped.z};
    if (ref) {
        ag->corridor.reset(ref, at);
    } else {
        at[0] = position.x;
        at[1] = position.y - kOutOfTheWay;
        at[2] = position.z;
    }
    dtVcopy(ag->npos, at);
    const float v[3] = {velocity.x, 0.0f, velocity.z};
    dtVcopy(ag->vel, v);
    dtVcopy(ag->dvel, v);
    dtVcopy(ag->nvel, v);
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    a.carriedAt = ToVector(at);
    a.carriedVelocity = ToVector(v);
    activePositions_[static_cast<size_t>(a.denseIndex)] = a.carriedAt;
    activeVelocities_[static_cast<size_t>(a.denseIndex)] = a.carriedVelocity;
}

void NavCrowd::LimitPushes(float dt) {
    const size_t n = activeIds_.size();
    for (size_t i = 0; i < n; ++i) {
        const NavAgentId id = activeIds_[i];
        const Agent& a = agents_[static_cast<size_t>(id.Value())];
        if (a.carried) continue;
        dtCrowdAgent* ag = crowd_->getEditableAgent(id.Value());
        if (ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        // activePositions_ still holds where the agent stood before this step.
        const Vector3 from = activePositions_[i];
        const float dx = ag->npos[0] - from.x, dz = ag->npos[2] - from.z;
        const float moved = std::sqrt(dx * dx + dz * dz);
        const float most = (kMostPushed * ag->params.maxSpeed + kLeastPush) * dt;
        if (moved <= most) continue;
        const float k = most / moved;
        const float target[3] = {from.x + dx * k, ag->npos[1], from.z + dz * k};
        if (ag->corridor.movePosition(target, planner_, crowd_->getFilter(0)))
            dtVcopy(ag->npos, ag->corridor.getPos());
    }
}

void NavCrowd::StepAside(float dt) {
    const size_t n = activeIds_.size();
    movingCarried_.clear();
    for (size_t c = 0; c < n; ++c) {
        const Agent& k = agents_[static_cast<size_t>(activeIds_[c].Value())];
        const Vector3 v = k.carriedVelocity;
        if (k.carried && v.x * v.x + v.z * v.z > kLaneSpeed * kLaneSpeed) movingCarried_.push_back(c);
    }
    for (size_t i = 0; i < n; ++i) {
        const NavAgentId id = activeIds_[i];
        Agent& a = agents_[static_cast<size_t>(id.Value())];
        if (a.carried || a.stopped) continue;
        dtCrowdAgent* ag = crowd_->getEditableAgent(id.Value());
        if (ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        // Sideways, in world units for this step.
        float sx = 0.0f, sz = 0.0f;
        const float most = (kMostPushed * std::max(a.params.speed, 0.0f) + kLeastPush) * dt;
        for (const size_t c : movingCarried_) {
            const Agent& k = agents_[static_cast<size_t>(activeIds_[c].Value())];
            const float speed = std::sqrt(k.carriedVelocity.x * k.carriedVelocity.x +
                                          k.carriedVelocity.z * k.carriedVelocity.z);
            const float ux = k.carriedVelocity.x / speed, uz = k.carriedVelocity.z / speed;
            const float rx = ag->npos[0] - k.carriedAt.x, rz = ag->npos[2] - k.carriedAt.z;
            const float reach =
                crowd_->getAgent(activeIds_[c].Value())->params.radius + ag->params.radius + kLaneMargin;
            const float ahead = rx * ux + rz * uz;
            // Distance from the lane's middle, positive on its right.
            const float off = rx * uz - rz * ux;
            if (ahead < -reach || ahead > speed * kLaneSeconds + reach || std::fabs(off) >= reach) continue;
            const float side = off >= 0.0f ? 1.0f : -1.0f;
            const float step = std::min(reach - std::fabs(off), most);
            sx += side * uz * step;
            sz -= side * ux * step;
        }
        const Vector3 from = activePositions_[i];
        // This step's walk, and how much of it is kept.
        float wx = ag->npos[0] - from.x, wz = ag->npos[2] - from.z;
        const bool heldUp = a.stepAsideTime > 0.0f && ag->ncorners > 0;
        if (heldUp) {
            float cx = ag->cornerVerts[0] - ag->npos[0], cz = ag->cornerVerts[2] - ag->npos[2];
            const float length = std::sqrt(cx * cx + cz * cz);
            if (length > 1e-3f) {
                // Half a right angle off its way: aside and on past.
                cx /= length;
                cz /= length;
                constexpr float kHalfRightAngle = 0.70710678f;  // its cosine and sine
                sx += (a.stepAsideSide * cz + cx) * kHalfRightAngle * most;
                sz += (cz - a.stepAsideSide * cx) * kHalfRightAngle * most;
                wx = wz = 0.0f;
            }
        }
        if (sx == 0.0f && sz == 0.0f) continue;
        // The side step first, then as much of the walk as the most a step
        // may move the agent leaves.
        const float aside = std::sqrt(sx * sx + sz * sz);
        if (aside > most) {
            sx *= most / aside;
            sz *= most / aside;
        }
        float keep = 1.0f;
        const float walk2 = wx * wx + wz * wz;
        if (walk2 > 1e-12f) {
            // |s + keep w| = most, keep in [0, 1]
            const float b = sx * wx + sz * wz, c = sx * sx + sz * sz - most * most;
            keep = std::clamp((-b + std::sqrt(std::max(b * b - walk2 * c, 0.0f))) / walk2, 0.0f, 1.0f);
        }
        const float mx = sx + keep * wx, mz = sz + keep * wz;
        const float target[3] = {from.x + mx, ag->npos[1], from.z + mz};
        if (!ag->corridor.movePosition(target, planner_, crowd_->getFilter(0))) continue;
        const float* at = ag->corridor.getPos();
        const float gx = at[0] - from.x, gz = at[2] - from.z;
        if (heldUp && gx * gx + gz * gz < kWallShare * kWallShare * (mx * mx + mz * mz))
            a.stepAsideSide = -a.stepAsideSide;
        dtVcopy(ag->npos, at);
        // Its velocity is the move it made, so it turns, animates and
        // accelerates back to its way from there.
        ag->vel[0] = gx / dt;
        ag->vel[2] = gz / dt;
    }
}

void NavCrowd::HoldCarried() {
    for (const NavAgentId id : activeIds_) {
        const Agent& a = agents_[static_cast<size_t>(id.Value())];
        if (!a.carried) continue;
        dtCrowdAgent* ag = crowd_->getEditableAgent(id.Value());
        const float at[3] = {a.carriedAt.x, a.carriedAt.y, a.carriedAt.z};
        const float v[3] = {a.carriedVelocity.x, a.carriedVelocity.y, a.carriedVelocity.z};
        dtVcopy(ag->npos, at);
        dtVcopy(ag->vel, v);
    }
}

uint32_t NavCrowd::Snap(Vector3 point, Vector3 extents, Vector3* nearest) const {
    float p[3];
    const dtPolyRef ref = NearestPoly(*planner_, crowd_->getFilter(0), point, extents, p);
    if (ref) *nearest = ToVector(p);
    return ref;
}

NavAgentId NavCrowd::AddAgent(Vector3 position, const NavAgentParams& params) {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof(p));
    p.radius = std::clamp(params.radius, 0.0f, settings_.maxAgentRadius);
    p.height = std::max(params.height, 0.01f);
    p.collisionQueryRange = 1.0f;
    p.pathOptimizationRange = 1.0f;
    Vector3 nearest;
    if (!Snap(position, settings_.placementSearchExtents, &nearest)) return kNoNavAgent;
    const float at[3] = {nearest.x, nearest.y, nearest.z};
    const int index = crowd_->addAgent(at, &p);
    if (index < 0) return kNoNavAgent;
    const dtCrowdAgent* ag = crowd_->getAgent(index);
    if (ag->state != DT_CROWDAGENT_STATE_WALKING) {
        crowd_->removeAgent(index);
        return kNoNavAgent;
    }
    const NavAgentId id(index);
    AdoptAgent(id, ToVector(ag->npos), params);
    return id;
}

void NavCrowd::RemoveAgent(NavAgentId id) {
    At(id);
    crowd_->removeAgent(id.Value());
    ForgetAgent(id);
}

void NavCrowd::ResetPath(NavAgentId id) {
    Agent& a = At(id);
    crowd_->resetMoveTarget(id.Value());
    a.move = Move::Idle;
    a.partial = false;
}

bool NavCrowd::Warp(NavAgentId id, Vector3 position) {
    Agent& a = At(id);
    Vector3 snapped;
    const dtPolyRef ref = Snap(position, settings_.placementSearchExtents, &snapped);
    if (!ref) return false;
    const float nearest[3] = {snapped.x, snapped.y, snapped.z};
    dtCrowdAgent* ag = crowd_->getEditableAgent(id.Value());
    crowd_->resetMoveTarget(id.Value());
    ag->corridor.reset(ref, nearest);
    ag->boundary.reset();
    dtVcopy(ag->npos, nearest);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    ag->nneis = 0;
    ag->ncorners = 0;
    ag->topologyOptTime = 0.0f;
    ag->targetReplanTime = 0.0f;
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    a.move = Move::Idle;
    a.partial = false;
    activePositions_[static_cast<size_t>(a.denseIndex)] = snapped;
    activeVelocities_[static_cast<size_t>(a.denseIndex)] = Vector3{};
    return true;
}

void NavCrowd::PlanPath(NavAgentId id) {
    Agent& a = agents_[static_cast<size_t>(id.Value())];
    dtCrowdAgent* ag = crowd_->getEditableAgent(id.Value());
    const dtQueryFilter* filter = crowd_->getFilter(0);
    const float dest[3] = {a.destination.x, a.destination.y, a.destination.z};
    int count = 0;
    dtStatus status = DT_FAILURE;
    if (ag->state == DT_CROWDAGENT_STATE_WALKING) {
        status = planner_->findPath(ag->corridor.getFirstPoly(), a.destinationRef, ag->npos, dest, filter,
                                    pathScratch_.data(), &count, kCorridorPolys);
    }
    ++pathsPlanned_;
    if (dtStatusFailed(status) || count == 0) {
        crowd_->resetMoveTarget(id.Value());
        a.move = Move::Idle;
        a.partial = true;
        return;
    }
    float end[3];
    dtVcopy(end, dest);
    const bool partial = pathScratch_[static_cast<size_t>(count - 1)] != a.destinationRef;
    if (partial)
        planner_->closestPointOnPoly(pathScratch_[static_cast<size_t>(count - 1)], dest, end, nullptr);
    // Hand the finished path to the crowd as if its own planner had made
    // it: the request fields first, then the corridor, then the state.
    crowd_->requestMoveTarget(id.Value(), a.destinationRef, dest);
    ag->corridor.setCorridor(end, pathScratch_.data(), count);
    ag->boundary.reset();
    ag->partial = partial;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetReplanTime = 0.0f;
    BeginPath(a, partial);
}

void NavCrowd::CheckArrival(NavAgentId id, float dt) {
    Agent& a = agents_[static_cast<size_t>(id.Value())];
    if (a.move != Move::Moving) return;
    const dtCrowdAgent* ag = crowd_->getAgent(id.Value());
    if (ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        // The crowd gave up on the target (it left the mesh).
        crowd_->resetMoveTarget(id.Value());
        a.move = Move::Idle;
        return;
    }
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;  // the crowd is re-planning
    float remaining = 0.0f;
    if (ag->ncorners > 0) {
        if (!(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) return;  // the end is not in sight
        remaining = PathLengthFrom(ag->npos, ag->cornerVerts, ag->ncorners);
    }
    if (!ArrivalDue(a, remaining, dt)) return;
    crowd_->resetMoveTarget(id.Value());
    a.move = Move::Arrived;
    a.arrivedAt = ToVector(ag->npos);
}

void NavCrowd::Update(float dt) {
    if (!(dt > 0.0f)) return;
    ++updateCount_;
    ServeQueue();
    crowd_->update(dt, nullptr);
    HoldCarried();
    LimitPushes(dt);
    StepAside(dt);
    const size_t n = activeIds_.size();
    for (size_t i = 0; i < n; ++i) {
        const NavAgentId id = activeIds_[i];
        const dtCrowdAgent* ag = crowd_->getAgent(id.Value());
        activePositions_[i] = ToVector(ag->npos);
        activeVelocities_[i] = ToVector(ag->vel);
        CheckArrival(id, dt);
        WatchHeadway(id, dt);
    }
}

Vector3 NavCrowd::Position(NavAgentId id) const {
    At(id);
    return ToVector(crowd_->getAgent(id.Value())->npos);
}

Vector3 NavCrowd::Velocity(NavAgentId id) const {
    At(id);
    return ToVector(crowd_->getAgent(id.Value())->vel);
}

Vector3 NavCrowd::DesiredVelocity(NavAgentId id) const {
    At(id);
    return ToVector(crowd_->getAgent(id.Value())->nvel);
}

float NavCrowd::ComputeRemaining(NavAgentId id) const {
    const dtCrowdAgent* ag = crowd_->getAgent(id.Value());
    if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END))
        return PathLengthFrom(ag->npos, ag->cornerVerts, ag->ncorners);
    int count = 0;
    const int maxCorners = static_cast<int>(straightScratch_.size() / 3);
    if (dtStatusFailed(planner_->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                                  ag->corridor.getPathCount(), straightScratch_.data(),
                                                  nullptr, nullptr, &count, maxCorners)) ||
        count == 0)
        return dtVdist(ag->npos, ag->corridor.getTarget());
    return PathLengthFrom(ag->npos, straightScratch_.data(), count);
}

size_t NavCrowd::MemoryBytes() const {
    const size_t n = static_cast<size_t>(settings_.maxAgents);
    // Crowd: agent records with their corridors, animation records, the
    // active list and the neighbour grid (four items per agent).
    // The active list holds a pointer per agent, hence the pointer's size.
    size_t bytes =
        n * (sizeof(dtCrowdAgent) + kCorridorPolys * sizeof(dtPolyRef) + sizeof(dtCrowdAgentAnimation) +
             sizeof(dtCrowdAgent*) +  // NOLINT(bugprone-sizeof-expression): the active list is of pointers
             size_t{4} * 3 * sizeof(unsigned short));
    // Ours: agent records, request ring and the dense snapshot arrays.
    bytes += agents_.capacity() * sizeof(Agent) + queue_.capacity() * sizeof(NavAgentId) +
             activeIds_.capacity() * sizeof(NavAgentId) +
             (activePositions_.capacity() + activeVelocities_.capacity()) * sizeof(Vector3);
    // Planner search nodes and the crowd's own searches.
    bytes +=
        static_cast<size_t>(settings_.plannerMaxNodes + 4096 + 512) * (sizeof(dtNode) + sizeof(dtNodeIndex));
    bytes += pathScratch_.capacity() * sizeof(uint32_t) + straightScratch_.capacity() * sizeof(float);
    return bytes;
}

}  // namespace engine
