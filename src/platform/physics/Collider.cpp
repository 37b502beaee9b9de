/*
 * Registers a collider with its world's PhysicsSystem while it is enabled, and fills the shared
 * part of a ColliderDesc before DescribeShape adds the shape.
 */
#include "platform/physics/Collider.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsSystem.h"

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
    // The centre keeps the sign of the scale, so mirroring moves it to the other side, while
    // DescribeShape gets absolute scales so that sizes stay positive.
    d.center = Vector3::Scale(scale, center);
    d.isTrigger = isTrigger;
    d.friction = friction;
    d.bounciness = bounciness;
    d.userData = const_cast<Collider*>(this);
    DescribeShape(d, {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return d;
}

void Collider::EngineEnable() {
    PhysicsSystem::Of(GetWorld()).AddCollider(*this);
}
void Collider::EngineDisable() {
    PhysicsSystem::Of(GetWorld()).RemoveCollider(*this);
}

}  // namespace engine
