#include "player/ZoneTargets.h"

// The abstract zone targets are registered so that scene references to a
// ride station, an expansion, a chest or a cash pile are checked by kind.
PARK_REGISTER_COMPONENT(RideZoneTarget);
PARK_REGISTER_COMPONENT(UnlockZoneTarget);
PARK_REGISTER_COMPONENT(ChestZoneTarget);
PARK_REGISTER_COMPONENT(CashPileZoneTarget);
