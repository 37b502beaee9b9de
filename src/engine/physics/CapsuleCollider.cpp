/*
 * Hands the capsule's measures to Collider::DescribeRound, which scales the height along
 * `direction` and the radius by the axes across it.
 */
#include "engine/physics/CapsuleCollider.h"

namespace engine {

PARK_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::RegisterFields(TypeBuilder<CapsuleCollider>& t) {
    PARK_FIELD(t, radius).Range(0, 1e6);
    PARK_FIELD(t, height).Range(0, 1e6);
    PARK_FIELD(t, direction).Range(0, 2);
}

void CapsuleCollider::DescribeShape(ColliderDesc& desc, Vector3 scale) const {
    DescribeRound(desc, ColliderShape::Capsule, radius, height, direction, scale);
}

}  // namespace engine
