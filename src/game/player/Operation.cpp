/*
 * Registers the fields that tell a zone's action and its target.
 */
#include "player/Operation.h"

PARK_REGISTER_COMPONENT(Operation);

void Operation::RegisterFields(engine::TypeBuilder<Operation>& t) {
    PARK_FIELD(t, ride);
    // In the order of OperationType's values: build is 0, UpgradeLevel 8.
    PARK_FIELD(t, type).Names({"build", "RideStart", "CollectMoney", "AddManager", "SpyGlass", "UnLockPart2",
                               "Chest", "UpgradeSeats", "UpgradeLevel"});
    PARK_FIELD(t, unlockpart);
    PARK_FIELD(t, chest);
}
