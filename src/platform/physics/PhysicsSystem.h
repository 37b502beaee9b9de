#pragma once
// The world's physics: at every fixed step it brings the physics world up to
// date with the scene (changed fields, moved kinematic bodies and static
// colliders), takes one step, writes dynamic bodies back to their objects and
// then sends the step's trigger events to the behaviours on both objects.
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

class Collider;
class Rigidbody;
class Joint;

class PhysicsSystem final : public WorldSystem {
public:
    static PhysicsSystem& Of(World& world) { return world.GetOrAddSystem<PhysicsSystem>(); }

    PhysicsWorld& Physics() { return physics_; }
    void OnFixedStep(World& world, float fixedDeltaTime) override;

    // Called by the components as they go live and stop being live.
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);

    // Pushes a body's changed fields at once (the setters of Rigidbody).
    void SyncBody(Rigidbody& body);

private:
    struct PendingEvent {
        TriggerEventKind kind;
        Ref<Collider> a;
        Ref<Collider> b;
    };
    void SyncCollider(Collider& collider);
    void PlaceCollider(Collider& collider, bool force);
    void TryCreateJoint(Joint& joint);
    void Deliver(TriggerEventKind kind, Collider& self, Collider& other);
    void DeliverTo(GameObject& object, TriggerEventKind kind, Collider& other);

    PhysicsWorld physics_;
    std::vector<Rigidbody*> bodies_;  // parents before children
    std::vector<Collider*> colliders_;
    std::vector<Joint*> joints_;
    std::vector<PendingEvent> pending_;  // reused every step
};

}  // namespace engine
