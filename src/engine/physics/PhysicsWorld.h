#pragma once
// Rigid-body simulation with exact trigger events, on plain data.
//
// Colliders are the unit of contact: a box, sphere, capsule or cylinder, trigger or
// solid, that either belongs to a rigid body (and moves with it) or is static.
// One Step advances the simulation by one fixed step and then finds the
// trigger overlaps of that step exactly: broad-phase pairs are only
// candidates, and each one is confirmed by a narrow-phase test on the poses
// after the step, so enter and exit are never a step late.
//
// Trigger rules: a pair counts when at least one collider is a trigger and at
// least one side has a rigid body (kinematic or dynamic). Enter when an
// overlap begins (also when a collider is enabled or created while already
// overlapping), stay every step while it lasts, exit when it ends while both
// colliders are live. Disabling or destroying a collider forgets its pairs
// without an exit.
//
// Units: world units (metres), seconds, kilograms; angles in degrees except
// angular velocity, which is radians per second.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/PhysicsTypes.h"
#include "engine/runtime/Math.h"

namespace engine {

// A ball-and-socket joint with a swing cone around `axis` and a twist limit
// about it. The anchor and axis are in world space at creation.
struct ConeTwistJointDesc {
    BodyId bodyA = kNoPhysicsId;
    BodyId bodyB = kNoPhysicsId;  // none: the joint holds bodyA to the world
    Vector3 anchor;
    Vector3 axis{0, 1, 0};
    float swingSpan1 = 45.0f;  // degrees
    float swingSpan2 = 45.0f;
    float twistSpan = 20.0f;
};

// A hinge about `axis` through `anchor` (world space at creation).
struct HingeJointDesc {
    BodyId bodyA = kNoPhysicsId;
    BodyId bodyB = kNoPhysicsId;
    Vector3 anchor;
    Vector3 axis{1, 0, 0};
    bool useLimits = true;
    float lowerLimit = -90.0f;  // degrees
    float upperLimit = 90.0f;
};

enum class TriggerEventKind : uint8_t { Enter, Stay, Exit };

// colliderA is the one of the pair in the lower slot (in a world that has
// destroyed nothing, the one made first).
struct TriggerEvent {
    TriggerEventKind kind;
    ColliderId colliderA;
    ColliderId colliderB;
    void* userDataA;
    void* userDataB;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vector3 Gravity() const;

    // One fixed step of fixedDt seconds, then the trigger pass.
    void Step(float fixedDt);
    // The events of the last step, ordered by the slots of (colliderA,
    // colliderB). The vector is reused by the next step.
    const std::vector<TriggerEvent>& TriggerEvents() const;

    // ---- bodies ----------------------------------------------------------
    BodyId CreateBody(const BodyDesc& desc);
    // Its joints go with it; its colliders stay behind as static colliders
    // at their current world pose.
    void DestroyBody(BodyId body);
    bool IsBody(BodyId body) const;

    PhysicsPose GetBodyPose(BodyId body) const;
    // A dynamic body is placed at once; a kinematic body moves there during
    // the next step (pushing dynamic bodies on its way).
    void SetBodyPose(BodyId body, const PhysicsPose& pose);
    Vector3 GetVelocity(BodyId body) const;
    void SetVelocity(BodyId body, Vector3 velocity);
    Vector3 GetAngularVelocity(BodyId body) const;
    void SetAngularVelocity(BodyId body, Vector3 radiansPerSecond);
    // Instant change of momentum (velocity += impulse / mass).
    void AddImpulse(BodyId body, Vector3 impulse);
    // A force in newtons acting over the next step only.
    void AddForce(BodyId body, Vector3 force);

    const BodyDesc& GetBodyDesc(BodyId body) const;
    void SetMass(BodyId body, float mass);
    void SetKinematic(BodyId body, bool isKinematic);
    void SetUseGravity(BodyId body, bool useGravity);
    void SetDrag(BodyId body, float drag);
    void SetAngularDrag(BodyId body, float angularDrag);
    void SetFreezeRotation(BodyId body, bool x, bool y, bool z);
    void SetContinuousCollision(BodyId body, bool continuous);
    bool IsSleeping(BodyId body) const;

    // ---- colliders -------------------------------------------------------
    // `pose` is the carrier's pose: relative to the body when there is one,
    // the world pose of a static collider otherwise. The shape sits at
    // pose * center.
    ColliderId CreateCollider(const ColliderDesc& desc, BodyId body = kNoPhysicsId,
                              const PhysicsPose& pose = {});
    void DestroyCollider(ColliderId collider);
    bool IsCollider(ColliderId collider) const;
    const ColliderDesc& GetColliderDesc(ColliderId collider) const;
    // Changes geometry, trigger flag, enabled flag and user data at once.
    void SetColliderDesc(ColliderId collider, const ColliderDesc& desc);
    void SetColliderEnabled(ColliderId collider, bool enabled);
    // Moves a static collider (world pose) or re-seats an attached one
    // (pose relative to its body); effective for the next step.
    void SetColliderPose(ColliderId collider, const PhysicsPose& pose);
    // Moves the collider onto another body (or none: static at `pose` in
    // the world). Its pairs are forgotten and found anew.
    void AttachCollider(ColliderId collider, BodyId body, const PhysicsPose& pose);
    BodyId ColliderBody(ColliderId collider) const;

    // ---- joints ----------------------------------------------------------
    JointId CreateConeTwistJoint(const ConeTwistJointDesc& desc);
    JointId CreateHingeJoint(const HingeJointDesc& desc);
    void DestroyJoint(JointId joint);
    bool IsJoint(JointId joint) const;

    size_t BodyCount() const;
    size_t ColliderCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
