#pragma once
// A walking body on the navigation mesh: the object's transform follows an
// agent of the world's NavigationSystem crowd. Steering, avoidance and
// arrival are described in NavCrowd.h.
//
// The public fields are scene data; writes to them take effect at the next
// navigation step, the setters at once. Disabling the component (or
// deactivating its object) takes the agent out of the crowd and drops its
// path; enabling puts it back on the mesh where the object then stands.
#include "engine/nav/NavAgentParams.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class NavigationSystem;

class NavMeshAgent final : public Component {
    PARK_COMPONENT(NavMeshAgent, Component)

public:
    float radius = 0.25f;           // world units, times the larger of the X and Z scale
    float height = 1.8f;            // world units, times the Y scale
    float speed = 3.5f;             // top speed, units per second
    float angularSpeed = 120.0f;    // turning speed of the transform, degrees per second
    float acceleration = 8.0f;      // units per second squared
    float stoppingDistance = 0.0f;  // arrives (and stops) this far before the destination
    int avoidancePriority = 50;     // 0 goes first, 99 last; see NavCrowd.h
    bool updatePosition = true;     // the transform follows the agent
    bool updateRotation = true;     // the transform turns towards the direction of travel
    // Cut the path short wherever the way a little further on is in plain
    // view (a ray cast over the mesh at every step). Without it the agent
    // still walks the shortest line through its planned corridor, at less
    // cost on a mesh cut into many polygons round rides and decor.
    bool pathShortcuts = true;
    static void RegisterFields(TypeBuilder<NavMeshAgent>& t);

    float Speed() const { return speed; }
    void SetSpeed(float value);
    float Acceleration() const { return acceleration; }
    void SetAcceleration(float value);
    float StoppingDistance() const { return stoppingDistance; }
    void SetStoppingDistance(float value);
    int AvoidancePriority() const { return avoidancePriority; }
    void SetAvoidancePriority(int value);
    void SetUpdateRotation(bool value) { updateRotation = value; }

    // Asks for a path to the mesh point nearest to target. False when the
    // agent is not on a mesh (disabled, no mesh baked, or placed off it) or
    // no mesh lies near target.
    bool SetDestination(Vector3 target);
    // The destination last given (snapped to the mesh).
    Vector3 Destination() const;
    void ResetPath();
    // Moves the agent and its transform at once; the path is dropped.
    bool Warp(Vector3 position);
    // Rest of the path in world units; 0 when arrived, never infinite.
    float RemainingDistance() const;
    bool PathPending() const;
    bool HasPath() const;
    Vector3 Velocity() const;
    Vector3 DesiredVelocity() const;
    bool IsStopped() const;
    // In the crowd, standing on the mesh.
    bool IsOnNavMesh() const { return crowdId_ != kNoNavAgent; }

protected:
    void EngineEnable() override;
    void EngineDisable() override;

private:
    friend class NavigationSystem;
    NavAgentParams CurrentParams() const;

    NavigationSystem* system_ = nullptr;
    NavAgentId crowdId_ = kNoNavAgent;  // agent id in the crowd, none when not in it
    int systemIndex_ = -1;              // place in the system's agent list, -1 when not registered
    NavAgentParams applied_;            // what the crowd was last given
    Vector3 destination_;
    bool stopped_ = false;
};

}  // namespace engine
