/*
 * Turns a collider's fields and its object's scale into the ColliderDesc the physics world takes,
 * and signs the collider on and off with PhysicsSystem. Describe fills the common part and leaves
 * the shape to DescribeShape; PhysicsSystem repeats it every fixed step to find changes.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/nav/NavMeshObstacle.h"
#include "engine/runtime/GameObject.h"
#include "physics/PhysicsSystem.h"

namespace engine {

PARK_REGISTER_COMPONENT(Collider);

void Collider::RegisterFields(TypeBuilder<Collider>& t) {
    PARK_FIELD(t, isTrigger);
    PARK_FIELD(t, center);
    PARK_FIELD(t, friction).Range(0, 1e6);
    PARK_FIELD(t, bounciness).Range(0, 1);
}

Rigidbody* Collider::AttachedRigidbody() const {
    return body_;
}

ColliderDesc Collider::Describe() const {
    return Describe(GetTransform().LossyScale());
}

ColliderDesc Collider::Describe(Vector3 scale) const {
    ColliderDesc d;
    d.center = Vector3::Scale(scale, center);
    d.isTrigger = isTrigger;
    d.friction = friction;
    d.bounciness = bounciness;
    // Comes back in trigger events, where PhysicsSystem casts it to Collider*.
    d.userData = const_cast<Collider*>(this);
    // The shape gets absolute scales, while the centre above keeps the sign and so follows a
    // mirrored object.
    DescribeShape(d, {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return d;
}

void Collider::DescribeRound(ColliderDesc& desc, ColliderShape shape, float radius, float height,
                             int direction, Vector3 scale) {
    const int axis = std::clamp(direction, 0, 2);
    desc.shape = shape;
    desc.direction = axis;
    // With direction 1 and scale (2, 3, 4) the radius grows by 4 and the height by 3.
    desc.radius = radius * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    desc.height = height * scale[axis];
}

void Collider::EngineEnable() {
    PhysicsSystem::Of(GetWorld()).AddCollider(*this);
}
void Collider::EngineDisable() {
    PhysicsSystem::Of(GetWorld()).RemoveCollider(*this);
}
void Collider::EngineDestroy() {
    if (!isTrigger) NavMeshObstacle::SolidGone(*this);
}

}  // namespace engine
