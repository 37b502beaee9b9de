/*
 * Lets a visitor's call reach the ride station, using the stored reference first and falling back
 * to the station on the same object.
 */
#include "rides/RideBoarding.h"

#include "rides/RideManager.h"

RideManager* RideBoarding::Station() const {
    if (RideManager* s = station_.Get()) return s;
    return GetComponent<RideManager>();
}

void RideBoarding::SitRide(ParkUser& user) {
    if (RideManager* s = Station()) s->SitRide(user);
}

engine::Transform* RideBoarding::BoardingPoint() const {
    RideManager* s = Station();
    return s ? s->pointIn.Get() : nullptr;
}

PARK_REGISTER_COMPONENT(RideBoarding);
