/*
 * Describes a scaled capsule to the physics world, with its height along one chosen axis.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>

namespace engine {

PARK_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::RegisterFields(TypeBuilder<CapsuleCollider>& t) {
    PARK_FIELD(t, radius).Range(0, 1e6);
    PARK_FIELD(t, height).Range(0, 1e6);
    PARK_FIELD(t, direction).Range(0, 2);
}

void CapsuleCollider::DescribeShape(ColliderDesc& desc, Vector3 scale) const {
    // The clamp keeps the index into scale within 0 to 2. For axis 1 the cross axes below are 2
    // and 0.
    int axis = std::clamp(direction, 0, 2);
    desc.shape = ColliderShape::Capsule;
    desc.direction = axis;
    // The radius follows the wider of the two cross axes.
    desc.radius = radius * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    desc.height = height * scale[axis];
}

}  // namespace engine
