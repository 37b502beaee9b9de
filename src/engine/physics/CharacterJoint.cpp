/*
 * Makes a cone-twist joint, with two swing limits and one for twist, from the anchor and axis that
 * PhysicsSystem hands over in world space. The limits are read at that moment.
 */
#include "engine/physics/CharacterJoint.h"
#include "physics/PhysicsWorld.h"

namespace engine {

PARK_REGISTER_COMPONENT(CharacterJoint);

void CharacterJoint::RegisterFields(TypeBuilder<CharacterJoint>& t) {
    PARK_FIELD(t, swing1Limit).Range(0, 180);
    PARK_FIELD(t, swing2Limit).Range(0, 180);
    PARK_FIELD(t, twistLimit).Range(0, 180);
}

JointId CharacterJoint::Create(PhysicsWorld& physics, BodyId a, BodyId b, Vector3 anchorWorld,
                               Vector3 axisWorld) const {
    return physics.CreateConeTwistJoint({a, b, anchorWorld, axisWorld, swing1Limit, swing2Limit, twistLimit});
}

}  // namespace engine
