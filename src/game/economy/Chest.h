#pragma once
// A treasure chest on its own zone, shown when its ride is built. Stepping
// on it credits its sum at once; its banknotes fly one by one to the money
// icon with a soft tap each, then the chest sinks, spins, shrinks and goes.
#include <utility>
#include <vector>

#include "core/StoredProperty.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Routine.h"
#include "player/ZoneTargets.h"

namespace engine {
class BoxCollider;
}  // namespace engine
class MoneyObjMove;

class Chest : public ChestZoneTarget {
    PARK_COMPONENT(Chest, ChestZoneTarget)

public:
    // The chest's own banknotes, in flight order (not from the pool).
    std::vector<engine::Ref<MoneyObjMove>> moneyObjs;
    int money = 0;                                  // dollars paid
    engine::Ref<engine::BoxCollider> colliderMain;  // the zone's collider, off once collected
    engine::Ref<engine::GameObject> highlightObj;   // shown while collectable
    static void RegisterFields(engine::TypeBuilder<Chest>& t);

    // Called by the chest zone when the keeper enters it.
    void Collect() override;
    // The stored flag that says this chest still waits (its ride's); it is
    // cleared when the chest pays.
    void KeepWaitingUnder(StoredFlag waiting) { waiting_ = std::move(waiting); }

    // Timings of the sequence (seconds of game time).
    static constexpr float kNoteInterval = 0.1f;
    static constexpr float kAfterNotes = 0.7f;
    static constexpr float kBeforeDestroy = 0.9f;
    static constexpr float kSinkY = -1.5f, kSinkSeconds = 2.5f;
    static constexpr float kTurnSeconds = 0.35f, kShrinkSeconds = 1.0f;

private:
    engine::Routine ChestSequence();
    StoredFlag waiting_;  // no key: nothing stored
};
