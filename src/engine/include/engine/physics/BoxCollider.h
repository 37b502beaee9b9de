#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
    PARK_COMPONENT(BoxCollider, Collider)

public:
    Vector3 size{1, 1, 1};  // full extents in the object's local frame
    static void RegisterFields(TypeBuilder<BoxCollider>& t);

protected:
    void DescribeShape(ColliderDesc& desc, Vector3 scale) const override;
};

}  // namespace engine
