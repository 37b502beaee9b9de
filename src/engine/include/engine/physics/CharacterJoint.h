#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// Ball and socket: the connected part swings within a cone around `axis`
// and twists about it within a limit (degrees).
class CharacterJoint final : public Joint {
    PARK_COMPONENT(CharacterJoint, Joint)

public:
    float swing1Limit = 40.0f;
    float swing2Limit = 40.0f;
    float twistLimit = 20.0f;
    static void RegisterFields(TypeBuilder<CharacterJoint>& t);

protected:
    JointId Create(PhysicsWorld& physics, BodyId a, BodyId b, Vector3 anchorWorld,
                   Vector3 axisWorld) const override;
};

}  // namespace engine
