#pragma once
// The world's physics: at every fixed step it brings the physics world up to
// date with the scene (changed fields, moved kinematic bodies and static
// colliders), takes one step, writes dynamic bodies back to their objects and
// then sends the step's trigger events to the behaviours on both objects.
#include <vector>

#include "engine/runtime/Object.h"
#include "engine/runtime/World.h"
#include "physics/PhysicsWorld.h"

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

    // Where to draw a body `fraction` (0..1) of the way into the next fixed
    // step: between the poses at the start and the end of the last step.
    // False when the body is drawn where its transform is: interpolation
    // off, kinematic, at rest, or moved by game code since the step.
    bool DrawPose(const Rigidbody& body, float fraction, PhysicsPose& out) const;
    // Every body drawn away from its transform this frame, with its drawn
    // pose (parents before children). `out` is cleared first.
    struct DrawnBody {
        const Transform* transform;
        PhysicsPose simulated;  // the transform's pose
        PhysicsPose drawn;
    };
    void DrawPoses(float fraction, std::vector<DrawnBody>& out) const;
    // Where a point of the scene is drawn this frame: carried by the nearest
    // body at or above it (what a camera follows, so that a drawn-away body
    // stays still on screen).
    Vector3 DrawnPosition(const Transform& t, float fraction) const;
    // The same for the world's current frame, or the transform's position
    // when the world has no physics.
    static Vector3 DrawnPositionIn(const World& world, const Transform& t);

private:
    struct PendingEvent {
        TriggerEventKind kind;
        Ref<Collider> a;
        Ref<Collider> b;
    };
    // `chainStamp`: the largest change stamp of its transform and parents.
    void SyncCollider(Collider& collider, uint64_t chainStamp);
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
