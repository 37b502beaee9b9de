#pragma once
// Base of the collider components. A collider belongs to the nearest
// Rigidbody on its object or a parent and moves with it; without one it is
// static and follows its object's transform. Sizes scale with the object.
// Trigger events reach every behaviour on the collider's object (and on its
// rigid body's object when that is a parent), enabled or not, as long as
// the object is active.
#include "engine/physics/PhysicsTypes.h"
#include "engine/runtime/Component.h"

namespace engine {

class Rigidbody;
class PhysicsSystem;

class Collider : public Component {
    PARK_COMPONENT(Collider, Component)

public:
    bool isTrigger = false;
    Vector3 center;         // in the object's local frame (scaled with it)
    float friction = 0.6f;  // solids: multiplied with the other surface's
    float bounciness = 0.0f;

    static void RegisterFields(TypeBuilder<Collider>& t);

    // The body this collider moves with, if any (valid while both are live).
    Rigidbody* AttachedRigidbody() const;
    // Shape, flags and sizes as the physics world sees them now.
    ColliderDesc Describe() const;
    // The same with the object's lossy scale already known.
    ColliderDesc Describe(Vector3 lossyScale) const;
    // The collider's id in the physics world while it is live.
    ColliderId Id() const { return id_; }

protected:
    // Shape fields of the concrete collider, scaled by the object's scale.
    virtual void DescribeShape(ColliderDesc& desc, Vector3 scale) const = 0;
    // A round shape along an axis of the object (0 = X, 1 = Y, 2 = Z): the
    // length follows that axis's scale, the radius the wider of the other two.
    static void DescribeRound(ColliderDesc& desc, ColliderShape shape, float radius, float height,
                              int direction, Vector3 scale);
    void EngineEnable() override;
    void EngineDisable() override;
    // A solid gone from under a carving obstacle (a tent taken down) frees
    // the ground it stood on.
    void EngineDestroy() override;

private:
    friend class PhysicsSystem;
    ColliderId id_ = kNoPhysicsId;
    Rigidbody* body_ = nullptr;
    ColliderDesc synced_;  // what the physics world was last told
    PhysicsPose pose_;
    // The largest change stamp along the object's chain of parents, and the
    // object's lossy scale, when the collider was last placed: while no
    // transform of the chain has changed, neither pose nor scale is
    // recomputed (most colliders of a park never move).
    uint64_t chainStamp_ = 0;
    Vector3 scale_{1, 1, 1};
};

}  // namespace engine
