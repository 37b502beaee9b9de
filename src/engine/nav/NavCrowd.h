#pragma once
// Agents walking a NavMesh together: path following, steering around each
// other and walls, arrival. One crowd per mesh; the mesh must outlive it.
//
// Paths. SetDestination only records the wish; the agent then waits in a
// first-in first-out queue, and each Update plans at most
// NavCrowdSettings::maxPathsPerUpdate of the waiting agents before moving
// everyone. So a burst of requests (a thousand visitors sent off in one
// frame) spreads over a few updates, in order, and none waits for ever.
// An agent in the queue reports PathPending; an agent whose path has been
// planned reports HasPath until it arrives or its path is reset.
//
// Arrival. An agent has arrived once the rest of its path is no longer than
// its stopping distance (or the crowd's arrival tolerance, if larger). It
// then drops its path: HasPath is false, RemainingDistance is 0, and it
// brakes to a stop. An agent held off its end point for half a second while
// within three radii of it (beyond the stopping distance) also counts as
// arrived: avoidance keeps agents about a radius off the mesh border, and
// others may already stand on the spot. A destination that cannot be
// reached is replaced by the closest reachable point, so the agent arrives
// there too.
//
// Avoidance priority (0..99, 0 first). DetourCrowd itself has no notion of
// precedence, so it is mapped onto how each agent steers. Every walking
// agent avoids every other one and keeps a little apart from them (a small
// separation weight: enough to pass at a corner, not so much that a crowd
// at a boarding point shoves itself about):
//   - priority 0 goes first: it holds to its own way (its avoidance weighs
//     keeping its desired velocity twice as much) and does not step aside
//     for separation, so the others give way to it;
//   - priority 1..99 give way to priority 0 and are equal among themselves.
//
// Carried agents. An agent the crowd does not move (the player's
// character, moved by physics) is added with AddCarriedAgent and set each
// step with Carry: the others see it where it stands and as fast as it
// goes and steer round it, and nothing in the crowd pushes it. Detour's
// avoidance counts on every neighbour making half the room, which a carried
// agent never does, and one several times faster than the walkers gives
// them no time to: so an agent standing or walking in the lane a moving
// carried agent will cover in the next 0.8 s also steps sideways out of it.
//
// Held up. An agent that has made less than a quarter of its pace in
// headway for a second and a half or more, further than a unit from its
// destination (two met head-on at a corner, or one stands in its way),
// steps off its way ahead by half a right angle to the right for 0.6 s (to
// the left when a wall is there), aside and on past, then walks on. Who has the lower precedence steps aside
// first (10 ms sooner a priority level, and among equals by id), so two held up by each other do not both.
//
// A step aside is quicker than a walk but never more than the crowd's
// overlap resolution may move an agent in a step (1.25 times its speed and
// a quarter of a unit per second).
//
// Agent ids are small integers, reused after RemoveAgent. Every query on a
// removed or never-added id is a programming fault.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/nav/NavAgentParams.h"
#include "engine/runtime/Math.h"

class dtCrowd;
class dtNavMeshQuery;

namespace engine {

class NavMesh;

struct NavCrowdSettings {
    // Fixed capacity; memory for all of them is taken up front.
    int maxAgents = 1024;
    // The widest agent that will be added; it sizes the neighbour grid.
    float maxAgentRadius = 0.5f;
    // Paths planned per Update at most (first come, first served).
    int maxPathsPerUpdate = 16;
    // A destination is snapped to the mesh within this box (half sizes);
    // SetDestination fails when no mesh lies inside it.
    Vector3 destinationSearchExtents{2.0f, 4.0f, 2.0f};
    // AddAgent and Warp look for the mesh within this box (half sizes) around
    // the given position.
    Vector3 placementSearchExtents{1.0f, 2.0f, 1.0f};
    // Remaining path length below which any agent counts as arrived.
    float arrivalTolerance = 0.05f;
    // Search nodes of the path planner.
    int plannerMaxNodes = 4096;
};

class NavCrowd {
public:
    explicit NavCrowd(const NavMesh& mesh, const NavCrowdSettings& settings = {});
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // Places an agent on the mesh point nearest to position. Returns its id,
    // or kNoNavAgent when the crowd is full or no mesh is near position.
    NavAgentId AddAgent(Vector3 position, const NavAgentParams& params);
    // An agent that stands where Carry puts it (see above); kNoNavAgent when the
    // crowd is full or no mesh is near position.
    NavAgentId AddCarriedAgent(Vector3 position, float radius, float height);
    // Where a carried agent stands now and how fast it moves. Off the mesh
    // (further than the placement box from it) it is out of everyone's way.
    void Carry(NavAgentId id, Vector3 position, Vector3 velocity);
    void RemoveAgent(NavAgentId id);
    bool IsActive(NavAgentId id) const;
    int ActiveCount() const { return static_cast<int>(activeIds_.size()); }
    int Capacity() const { return settings_.maxAgents; }

    // Snaps point to the mesh and queues a path there. False, with nothing
    // changed, when no mesh is near point. Giving the same destination again
    // while walking to it, or after arriving there, changes nothing.
    bool SetDestination(NavAgentId id, Vector3 point);
    // Drops the path and any pending request; the agent brakes and stands.
    void ResetPath(NavAgentId id);
    // Moves the agent at once to the mesh point nearest to position and drops
    // its path. False when no mesh is near position.
    bool Warp(NavAgentId id, Vector3 position);
    // While stopped the agent keeps its path but brakes and stands still.
    void SetStopped(NavAgentId id, bool stopped);

    // Tiles of the mesh were re-cut under the crowd (NavMesh::Recut): cached
    // destinations are looked up again. Walking agents whose corridor ran
    // through a re-cut tile re-plan as Detour does, without stopping.
    void MeshChanged();
    // Plans queued paths, then steers and moves every agent by dt seconds.
    void Update(float dt);

    Vector3 Position(NavAgentId id) const;
    Vector3 Velocity(NavAgentId id) const;
    // Where steering wants to go this frame, after avoidance (before the
    // acceleration limit).
    Vector3 DesiredVelocity(NavAgentId id) const;
    // The last destination given, snapped to the mesh; the agent's own
    // position when none was ever given.
    Vector3 Destination(NavAgentId id) const;
    // Length left along the path to the destination, world units. Never
    // infinite: while the path is pending it is the straight-line distance
    // to the destination; 0 when arrived or without a destination.
    float RemainingDistance(NavAgentId id) const;
    bool PathPending(NavAgentId id) const;
    bool HasPath(NavAgentId id) const;
    // True when the path planned to the current destination ends short of it.
    bool PathPartial(NavAgentId id) const;
    bool HasArrived(NavAgentId id) const;
    bool IsStopped(NavAgentId id) const;

    const NavAgentParams& Params(NavAgentId id) const;
    void SetParams(NavAgentId id, const NavAgentParams& params);
    void SetSpeed(NavAgentId id, float speed);
    void SetAcceleration(NavAgentId id, float acceleration);
    void SetStoppingDistance(NavAgentId id, float distance);
    void SetAvoidancePriority(NavAgentId id, int priority);

    // Every active agent in one pass, filled at AddAgent, Warp and after each
    // Update: the three spans run in the same order.
    std::span<const NavAgentId> ActiveIds() const { return activeIds_; }
    std::span<const Vector3> ActivePositions() const { return activePositions_; }
    std::span<const Vector3> ActiveVelocities() const { return activeVelocities_; }

    // Bytes held by the crowd and its planner (for budgets and benchmarks).
    size_t MemoryBytes() const;
    // Total paths planned since creation.
    uint64_t PathsPlanned() const { return pathsPlanned_; }

private:
    enum class Move : uint8_t { Idle, Queued, Moving, Arrived };
    struct Agent {
        NavAgentParams params;
        Vector3 destination;
        Vector3 arrivedAt;
        uint32_t destinationRef = 0;
        int denseIndex = -1;
        Move move = Move::Idle;
        bool active = false;
        bool inQueue = false;  // has an entry in the request ring
        bool stopped = false;
        bool partial = false;
        bool carried = false;
        Vector3 carriedAt;  // where the crowd's record of a carried agent stands
        Vector3 carriedVelocity;
        float bestRemaining = 0.0f;  // shortest rest of path seen, for stall detection
        float stallTime = 0.0f;      // seconds without progress near the end
        // Held up: where the agent last made headway and how long ago, and
        // while stepping aside, for how much longer and to which side of
        // its way (1 right, -1 left).
        Vector3 headwayAt;
        float heldUpTime = 0.0f;
        float stepAsideTime = 0.0f;
        float stepAsideSide = 1.0f;
        mutable uint64_t remainingStamp = 0;
        mutable float remainingCache = 0.0f;
        // The last point asked for and where it snapped to: callers that
        // repeat their destination every frame cost no mesh search.
        bool haveRequest = false;
        Vector3 requested;
        Vector3 requestSnapped;
        uint32_t requestRef = 0;
    };

    // How an agent steers, from its priority and kind (the same for every
    // backend, NavCrowdBookkeeping.cpp).
    struct Steering {
        uint8_t updateFlags;
        float collisionQueryRange;
        float separationWeight;
        float maxSpeed;
        int avoidanceType;  // kAvoidGiveWay or kAvoidGoFirst
    };
    static constexpr int kAvoidGiveWay = 0;
    static constexpr int kAvoidGoFirst = 1;
    Steering SteeringOf(const Agent& a) const;

    // Steps on Detour (NavCrowd.cpp).
    void ApplyParams(NavAgentId id);
    // Puts carried agents back where Carry put them after the crowd moved.
    void HoldCarried();
    // Takes back what the crowd's overlap resolution moved an agent beyond
    // its walking pace this step (the desktop's Detour; see NavCrowd.cpp).
    void LimitPushes(float dt);
    // Moves agents aside out of moving carried agents' lanes, and those
    // held up to the side of their way (see above).
    void StepAside(float dt);
    void PlanPath(NavAgentId id);
    void CheckArrival(NavAgentId id, float dt);
    float ComputeRemaining(NavAgentId id) const;
    // The walkable polygon nearest `point` within `extents` (half sizes)
    // and the nearest point on it; 0 when there is none.
    uint32_t Snap(Vector3 point, Vector3 extents, Vector3* nearest) const;

    // The crowd's own bookkeeping, the same for every backend
    // (NavCrowdBookkeeping.cpp).
    Agent& At(NavAgentId id);
    const Agent& At(NavAgentId id) const;
    // Checks the settings and takes the memory for every agent up front.
    void PrepareAgents();
    // A fresh record for an agent the backend has just placed at `position`.
    void AdoptAgent(NavAgentId id, Vector3 position, const NavAgentParams& params);
    // Drops the record of a removed agent.
    void ForgetAgent(NavAgentId id);
    // Plans up to maxPathsPerUpdate of the queued paths, first come first.
    void ServeQueue();
    // The planned path is being walked (partial: it ends short).
    void BeginPath(Agent& a, bool partial);
    // The arrival rule on the rest of the path (world units) after dt
    // seconds of walking: true when the agent has arrived.
    bool ArrivalDue(Agent& a, float remaining, float dt);
    // After a step: whether the agent is held up and should step aside.
    void WatchHeadway(NavAgentId id, float dt);

    const NavMesh& mesh_;
    NavCrowdSettings settings_;
    dtCrowd* crowd_ = nullptr;
    dtNavMeshQuery* planner_ = nullptr;
    std::vector<Agent> agents_;
    // Request ring: each agent holds at most one entry, so maxAgents slots
    // always suffice.
    std::vector<NavAgentId> queue_;
    size_t queueHead_ = 0;
    size_t queueSize_ = 0;
    std::vector<NavAgentId> activeIds_;
    std::vector<Vector3> activePositions_;
    std::vector<Vector3> activeVelocities_;
    // Dense indices of the carried agents moving fast enough to step aside
    // for, filled by each StepAside.
    std::vector<size_t> movingCarried_;
    // Scratch for planning and remaining-distance queries.
    std::vector<uint32_t> pathScratch_;
    mutable std::vector<float> straightScratch_;
    uint64_t updateCount_ = 1;
    uint64_t pathsPlanned_ = 0;
};

}  // namespace engine
