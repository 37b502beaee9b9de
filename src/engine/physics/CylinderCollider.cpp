/*
 * Describes a flat-ended round shape through Collider::DescribeRound, by the same scaling as the
 * capsule; only the shape passed on differs.
 */
#include "physics/CylinderCollider.h"

namespace engine {

PARK_REGISTER_COMPONENT(CylinderCollider);

void CylinderCollider::RegisterFields(TypeBuilder<CylinderCollider>& t) {
    PARK_FIELD(t, radius).Range(0, 1e6);
    PARK_FIELD(t, height).Range(0, 1e6);
    PARK_FIELD(t, direction).Range(0, 2);
}

void CylinderCollider::DescribeShape(ColliderDesc& desc, Vector3 scale) const {
    DescribeRound(desc, ColliderShape::Cylinder, radius, height, direction, scale);
}

}  // namespace engine
