#pragma once
// A ride a visitor can be sent to. The ride station implements it; the
// visitor calls SitRide when it reaches the boarding point, and the station
// then owns the visitor until it releases it back to wandering.
#include "engine/runtime/Component.h"
#include "engine/runtime/Transform.h"

class ParkUser;

class RideSeatTarget : public engine::Behaviour {
    PARK_COMPONENT(RideSeatTarget, engine::Behaviour)

public:
    // Takes the arriving visitor onto the ride: sets it busy and deactivates
    // its object.
    virtual void SitRide(ParkUser& user) = 0;
    // Where called visitors walk to.
    virtual engine::Transform* BoardingPoint() const = 0;
};
