#pragma once
#include "engine/physics/Collider.h"

namespace engine {

// A round post, basin, tent or ride base: flat ends, so a wide low cylinder
// stays a disc at the ground where a capsule would round off into it.
class CylinderCollider final : public Collider {
    PARK_COMPONENT(CylinderCollider, Collider)

public:
    float radius = 0.5f;
    float height = 2.0f;  // end to end along `direction`
    int direction = 1;    // 0 = X, 1 = Y, 2 = Z axis of the object
    static void RegisterFields(TypeBuilder<CylinderCollider>& t);

protected:
    void DescribeShape(ColliderDesc& desc, Vector3 scale) const override;
};

}  // namespace engine
