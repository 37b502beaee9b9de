/*
 * Bridges a component in the scene to the crowd simulation held by the world's navigation system.
 * Enabling finds the system and registers the agent; crowdId_ stays kNoNavAgent until the agent
 * has a place in the crowd. Calls that steer or query go to the crowd under that id, so without
 * one the queries answer zero or false. The setters store the field first and then sync, because
 * the crowd works from its own parameters, which CurrentParams builds from the fields and the
 * object's scale.
 */
#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "nav/NavigationSystem.h"

namespace engine {

namespace {
// Smallest radius and height given to the crowd (world units), so a body
// scaled to nothing (popping in from zero size) still occupies a point.
constexpr float kMinRadius = 0.02f;
}  // namespace

PARK_REGISTER_COMPONENT(NavMeshAgent);

void NavMeshAgent::RegisterFields(TypeBuilder<NavMeshAgent>& t) {
    PARK_FIELD(t, radius).Range(0.01, 10.0);
    PARK_FIELD(t, height).Range(0.01, 50.0);
    PARK_FIELD(t, speed).Range(0.0, 1000.0);
    PARK_FIELD(t, angularSpeed).Range(0.0, 1e6);
    PARK_FIELD(t, acceleration).Range(0.0, 1e6);
    PARK_FIELD(t, stoppingDistance).Range(0.0, 1000.0);
    PARK_FIELD(t, avoidancePriority).Range(0, 99);
    PARK_FIELD(t, updatePosition);
    PARK_FIELD(t, updateRotation);
    PARK_FIELD(t, pathShortcuts);
}

NavAgentParams NavMeshAgent::CurrentParams() const {
    // Radius and height scale with the object, as a body does: a visitor
    // drawn at 0.4 of the template size takes 0.4 of the room.
    const Vector3 scale = GetTransform().LossyScale();
    // The wider horizontal axis wins: radius 0.5 at scale (0.4, 1, 0.3) gives 0.5 * 0.4 = 0.2.
    const float across = std::max(std::fabs(scale.x), std::fabs(scale.z));
    NavAgentParams p;
    p.radius = std::max(radius * across, kMinRadius);
    p.height = std::max(height * std::fabs(scale.y), kMinRadius);
    p.speed = speed;
    p.acceleration = acceleration;
    p.stoppingDistance = stoppingDistance;
    p.avoidancePriority = avoidancePriority;
    // Clears this one bit and keeps the other default update flags.
    if (!pathShortcuts) p.updateFlags = static_cast<uint8_t>(p.updateFlags & ~kNavOptimizeVisibility);
    return p;
}

void NavMeshAgent::EngineEnable() {
    system_ = &NavigationSystem::Of(GetWorld());
    system_->Register(*this);
}

void NavMeshAgent::EngineDisable() {
    if (system_) system_->Unregister(*this);
}

void NavMeshAgent::SetSpeed(float value) {
    speed = value;
    if (crowdId_ != kNoNavAgent) system_->SyncParams(*this);
}

void NavMeshAgent::SetAcceleration(float value) {
    acceleration = value;
    if (crowdId_ != kNoNavAgent) system_->SyncParams(*this);
}

void NavMeshAgent::SetStoppingDistance(float value) {
    stoppingDistance = value;
    if (crowdId_ != kNoNavAgent) system_->SyncParams(*this);
}

void NavMeshAgent::SetAvoidancePriority(int value) {
    // Held to the range of the registered field: -5 becomes 0, 120 becomes 99.
    avoidancePriority = value < 0 ? 0 : (value > 99 ? 99 : value);
    if (crowdId_ != kNoNavAgent) system_->SyncParams(*this);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    if (crowdId_ == kNoNavAgent) return false;
    NavCrowd& crowd = *system_->Crowd();
    if (!crowd.SetDestination(crowdId_, target)) return false;
    // Read back from the crowd, so Destination() reports the point it holds, not the raw target. A
    // refused target returns earlier and leaves the former destination in place.
    destination_ = crowd.Destination(crowdId_);
    return true;
}

Vector3 NavMeshAgent::Destination() const {
    return destination_;
}

void NavMeshAgent::ResetPath() {
    if (crowdId_ != kNoNavAgent) system_->Crowd()->ResetPath(crowdId_);
}

bool NavMeshAgent::Warp(Vector3 position) {
    if (!IsLive()) return false;
    if (crowdId_ == kNoNavAgent) {
        // Not on a mesh yet: try to place it at the new spot.
        GetTransform().SetPosition(position);
        system_->Unplace(*this);
        // Place gets no position, so the transform has to be moved before this call. It stays
        // moved even when placing fails and Warp returns false.
        system_->Place(*this);
        return crowdId_ != kNoNavAgent;
    }
    NavCrowd& crowd = *system_->Crowd();
    if (!crowd.Warp(crowdId_, position)) return false;
    destination_ = crowd.Position(crowdId_);
    // With updatePosition off the agent moves in the crowd alone and the transform stays put.
    if (updatePosition) GetTransform().SetPosition(destination_);
    return true;
}

// Zero also stands for an agent that is not in the crowd, so zero alone does not prove arrival.
float NavMeshAgent::RemainingDistance() const {
    return crowdId_ != kNoNavAgent ? system_->Crowd()->RemainingDistance(crowdId_) : 0.0f;
}

bool NavMeshAgent::PathPending() const {
    return crowdId_ != kNoNavAgent && system_->Crowd()->PathPending(crowdId_);
}
bool NavMeshAgent::HasPath() const {
    return crowdId_ != kNoNavAgent && system_->Crowd()->HasPath(crowdId_);
}

Vector3 NavMeshAgent::Velocity() const {
    return crowdId_ != kNoNavAgent ? system_->Crowd()->Velocity(crowdId_) : Vector3{};
}

Vector3 NavMeshAgent::DesiredVelocity() const {
    return crowdId_ != kNoNavAgent ? system_->Crowd()->DesiredVelocity(crowdId_) : Vector3{};
}

bool NavMeshAgent::IsStopped() const {
    return stopped_;
}

}  // namespace engine
