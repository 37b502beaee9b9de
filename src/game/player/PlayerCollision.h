#pragma once
// On the keeper's object: turns the keeper's trigger contacts with operation
// zones into the zone owners' operations, with haptic feedback. A zone whose
// action is refused buzz-fails 0.15 s later if the keeper stands still in it,
// and again each time he comes to a stop inside it after that.
#include <vector>

#include "engine/runtime/Component.h"

namespace engine {
class Collider;
}  // namespace engine

class PlayerCollision : public engine::Behaviour {
    PARK_COMPONENT(PlayerCollision, engine::Behaviour)

public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Update() override;

    // Only objects whose name begins with this are zones.
    static constexpr const char* kZonePrefix = "Operation";
    // Seconds of game time between entering a zone and the failure check.
    static constexpr float kFailureCheckDelay = 0.15f;

private:
    // r: whether the zone's action started.
    void ScheduleFailureCheck(bool r, engine::Collider& zone);
    void FailureCheck(bool r, const engine::Ref<engine::Collider>& zone);
    bool KeeperStill() const;
    void Fail();
    bool InRefusedZone();

    // Refused zones the keeper is in; once the first check has run for one
    // (watchingStops_), every stop of the keeper inside buzzes once.
    std::vector<engine::Ref<engine::Collider>> refusedZones_;
    bool watchingStops_ = false;
    bool wasStill_ = false;
};
