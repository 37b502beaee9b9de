#pragma once
// A marked patch of ground the keeper walks onto. Its object carries a
// trigger collider and a name beginning with "Operation"; this component says
// what the zone does and to what.
#include "engine/runtime/Component.h"
#include "player/OperationType.h"
#include "player/ZoneTargets.h"

class Operation : public engine::Behaviour {
    PARK_COMPONENT(Operation, engine::Behaviour)

public:
    // The ride station of build and manual-start zones (a station fills this
    // in for its own zones when it is created).
    engine::Ref<RideZoneTarget> ride;
    OperationType type = OperationType::build;
    // The park expansion of an unlock zone.
    engine::Ref<UnlockZoneTarget> unlockpart;
    // The chest of a chest zone.
    engine::Ref<ChestZoneTarget> chest;

    static void RegisterFields(engine::TypeBuilder<Operation>& t);
};
