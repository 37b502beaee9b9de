/*
 * Registers the abstract ride type as a component; no logic here.
 */
#include "visitors/RideSeatTarget.h"

PARK_REGISTER_COMPONENT(RideSeatTarget);
