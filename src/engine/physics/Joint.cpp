/*
 * Signs a joint on and off with PhysicsSystem, which calls Create once the bodies it needs are
 * live.
 */
#include "engine/physics/Joint.h"

#include "engine/physics/Rigidbody.h"
#include "physics/PhysicsSystem.h"

namespace engine {

PARK_REGISTER_COMPONENT(Joint);

void Joint::RegisterFields(TypeBuilder<Joint>& t) {
    PARK_FIELD(t, connectedBody);
    PARK_FIELD(t, anchor);
    PARK_FIELD(t, axis);
}

void Joint::EngineEnable() {
    PhysicsSystem::Of(GetWorld()).AddJoint(*this);
}
void Joint::EngineDisable() {
    PhysicsSystem::Of(GetWorld()).RemoveJoint(*this);
}

}  // namespace engine
