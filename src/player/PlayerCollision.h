#pragma once
// On the keeper's object: turns the keeper's trigger contacts with operation
// zones into the zone owners' operations, with haptic feedback. A zone whose
// action is refused buzz-fails 0.15 s later if the keeper stands still in it.
#include "platform/core/Component.h"

class PlayerCollision : public engine::Behaviour {
    PARK_COMPONENT(PlayerCollision, engine::Behaviour)

public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // Only objects whose name begins with this are zones.
    static constexpr const char* kZonePrefix = "Operation";
    // Seconds of game time between entering a zone and the failure check.
    static constexpr float kFailureCheckDelay = 0.15f;

private:
    // r: whether the zone's action started.
    void ScheduleFailureCheck(bool r);
    void FailureCheck(bool r);
};
