/*
 * Fills in the box part of a collider's description: `size` times the absolute scale Collider
 * passes, axis by axis.
 */
#include "engine/physics/BoxCollider.h"

namespace engine {

PARK_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::RegisterFields(TypeBuilder<BoxCollider>& t) {
    PARK_FIELD(t, size);
}

void BoxCollider::DescribeShape(ColliderDesc& desc, Vector3 scale) const {
    desc.shape = ColliderShape::Box;
    desc.size = Vector3::Scale(scale, size);
}

}  // namespace engine
