#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
    PARK_COMPONENT(SphereCollider, Collider)

public:
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    static void RegisterFields(TypeBuilder<SphereCollider>& t);

protected:
    void DescribeShape(ColliderDesc& desc, Vector3 scale) const override;
};

}  // namespace engine
