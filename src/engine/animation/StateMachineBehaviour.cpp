/*
 * Registers the component and exposes its stateName field through the type builder.
 */
#include "engine/animation/StateMachineBehaviour.h"

namespace engine {

PARK_REGISTER_COMPONENT(StateMachineBehaviour);

void StateMachineBehaviour::RegisterFields(TypeBuilder<StateMachineBehaviour>& t) {
    PARK_FIELD(t, stateName);
}

}  // namespace engine
