#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// Turns about `axis` only, optionally between two angles (degrees).
class HingeJoint final : public Joint {
    PARK_COMPONENT(HingeJoint, Joint)

public:
    bool useLimits = true;
    float minLimit = -90.0f;
    float maxLimit = 90.0f;
    static void RegisterFields(TypeBuilder<HingeJoint>& t);

protected:
    JointId Create(PhysicsWorld& physics, BodyId a, BodyId b, Vector3 anchorWorld,
                   Vector3 axisWorld) const override;
};

}  // namespace engine
