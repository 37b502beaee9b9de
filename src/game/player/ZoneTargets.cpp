#include "player/ZoneTargets.h"

#include "player/Operation.h"

// The abstract zone targets are registered so that scene references to a
// ride station, an expansion, a chest or a cash pile are checked by kind.
PARK_REGISTER_COMPONENT(RideZoneTarget);
PARK_REGISTER_COMPONENT(UnlockZoneTarget);
PARK_REGISTER_COMPONENT(ChestZoneTarget);
PARK_REGISTER_COMPONENT(CashPileZoneTarget);

int64_t ZoneOfferPrice(const Operation& zone) {
    switch (zone.type) {
        case OperationType::build:
        case OperationType::UpgradeSeats:
        case OperationType::UpgradeLevel:
            if (const RideZoneTarget* ride = zone.ride.Get()) return ride->OfferPrice(zone.type);
            return -1;
        case OperationType::AddManager:
            if (const HireZoneTarget* hire = ZoneTargetSlot<HireZoneTarget>::Get()) return hire->OfferPrice();
            return -1;
        case OperationType::UnLockPart2:
            if (const UnlockZoneTarget* unlock = zone.unlockpart.Get()) return unlock->OfferPrice();
            return -1;
        default:
            return -1;
    }
}
