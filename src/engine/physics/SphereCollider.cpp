/*
 * Describes a sphere whose radius follows the largest scale component: radius 0.5 under scale (1,
 * 3, 2) becomes 1.5.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>

namespace engine {

PARK_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::RegisterFields(TypeBuilder<SphereCollider>& t) {
    PARK_FIELD(t, radius).Range(0, 1e6);
}

void SphereCollider::DescribeShape(ColliderDesc& desc, Vector3 scale) const {
    desc.shape = ColliderShape::Sphere;
    desc.radius = radius * std::max({scale.x, scale.y, scale.z});
}

}  // namespace engine
