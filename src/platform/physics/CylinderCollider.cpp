#include "platform/physics/CylinderCollider.h"

#include <algorithm>

namespace engine {

PARK_REGISTER_COMPONENT(CylinderCollider);

void CylinderCollider::RegisterFields(TypeBuilder<CylinderCollider>& t) {
    PARK_FIELD(t, radius).Range(0, 1e6);
    PARK_FIELD(t, height).Range(0, 1e6);
    PARK_FIELD(t, direction).Range(0, 2);
}

void CylinderCollider::DescribeShape(ColliderDesc& desc, Vector3 scale) const {
    int axis = std::clamp(direction, 0, 2);
    desc.shape = ColliderShape::Cylinder;
    desc.direction = axis;
    // The radius follows the wider of the two cross axes, as for capsules.
    desc.radius = radius * std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    desc.height = height * scale[axis];
}

}  // namespace engine
