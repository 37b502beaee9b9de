#pragma once
// The side of a ride station that visitors see: where they walk to and who
// takes them aboard. A station adds this companion to its own object when it
// is created and answers through it, so a visitor's call lands on the
// station (RideManager::SitRide).
#include "engine/runtime/Component.h"
#include "visitors/RideSeatTarget.h"

class RideManager;

class RideBoarding : public RideSeatTarget {
    PARK_COMPONENT(RideBoarding, RideSeatTarget)

public:
    void SitRide(ParkUser& user) override;
    engine::Transform* BoardingPoint() const override;

    // The station on the same object.
    RideManager* Station() const;

private:
    friend class RideManager;
    engine::Ref<RideManager> station_;
};
