#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
    PARK_COMPONENT(CapsuleCollider, Collider)

public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end along `direction`, caps included
    int direction = 1;    // 0 = X, 1 = Y, 2 = Z axis of the object
    static void RegisterFields(TypeBuilder<CapsuleCollider>& t);

protected:
    void DescribeShape(ColliderDesc& desc, Vector3 scale) const override;
};

}  // namespace engine
