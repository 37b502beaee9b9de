/*
 * Makes a hinge joint between two bodies about a world-space axis. The limits and the switch for
 * them are handed over together when PhysicsSystem creates the joint.
 */
#include "engine/physics/HingeJoint.h"
#include "physics/PhysicsWorld.h"

namespace engine {

PARK_REGISTER_COMPONENT(HingeJoint);

void HingeJoint::RegisterFields(TypeBuilder<HingeJoint>& t) {
    PARK_FIELD(t, useLimits);
    PARK_FIELD(t, minLimit).Range(-180, 180);
    PARK_FIELD(t, maxLimit).Range(-180, 180);
}

JointId HingeJoint::Create(PhysicsWorld& physics, BodyId a, BodyId b, Vector3 anchorWorld,
                           Vector3 axisWorld) const {
    return physics.CreateHingeJoint({a, b, anchorWorld, axisWorld, useLimits, minLimit, maxLimit});
}

}  // namespace engine
