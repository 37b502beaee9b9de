/*
 * Routes a zone's trigger contacts to whatever carries out its operation. Entering starts the
 * operation that matches the zone's current type, and leaving calls the matching cancel where
 * there is one. The target comes from a reference held by the zone, from the contact's parent or
 * from a shared ZoneTargetSlot, and an absent target is skipped. Build, hire and unlock return
 * whether they started, and that result goes through a delayed check that may buzz a failure.
 */
#include "player/PlayerCollision.h"

#include "core/ExtensionMethods.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "player/Operation.h"
#include "player/ZoneTargets.h"
#include "ui/ZentGameEvents.h"

PARK_REGISTER_COMPONENT(PlayerCollision);

namespace {
void Haptic(engine::HapticKind kind) {
    if (ZentGameEvents* events = ZentGameEvents::instance()) events->Haptic(kind);
}

// The name is tested before the component lookup, so an object without the prefix yields null even
// if it carries an Operation. Both trigger handlers do nothing on null.
Operation* ZoneOf(engine::Collider& other) {
    if (!ExtensionMethods::IsNameStartWith(other, PlayerCollision::kZonePrefix)) return nullptr;
    return other.GetComponent<Operation>();
}
}  // namespace

void PlayerCollision::OnTriggerEnter(engine::Collider& other) {
    Operation* op = ZoneOf(other);
    if (!op) return;
    // One branch per zone kind, each reading the type afresh: a callee may
    // turn its zone into another kind while it acts.
    if (op->type == OperationType::build) {
        if (RideZoneTarget* ride = op->ride.Get()) ScheduleFailureCheck(ride->BuildRide());
    }
    // The order of these tests matters: a zone turned into a type tested further down is acted on
    // again in this same contact, while a type tested further up waits for the next entry.
    if (op->type == OperationType::RideStart) {
        Haptic(engine::HapticKind::Selection);
        if (RideZoneTarget* ride = op->ride.Get()) ride->StartRideManual();
    }
    if (op->type == OperationType::CollectMoney) {
        // The pile is looked up on the contact's parent, not through the zone. Haptic and sound
        // follow even when none is found.
        engine::Transform* parent = other.GetTransform().Parent();
        if (CashPileZoneTarget* pile = parent ? parent->GetComponent<CashPileZoneTarget>() : nullptr)
            pile->CollectMoney();
        Haptic(engine::HapticKind::Selection);
        if (SoundZoneTarget* sound = ZoneTargetSlot<SoundZoneTarget>::Get()) sound->Collect();
    }
    if (op->type == OperationType::AddManager) {
        if (HireZoneTarget* hire = ZoneTargetSlot<HireZoneTarget>::Get())
            ScheduleFailureCheck(hire->StartAddingManager());
    }
    if (op->type == OperationType::SpyGlass) {
        if (SpyGlassZoneTarget* spyGlass = ZoneTargetSlot<SpyGlassZoneTarget>::Get())
            spyGlass->StartZoomOut();
        Haptic(engine::HapticKind::Selection);
    }
    if (op->type == OperationType::Chest) {
        if (ChestZoneTarget* chest = op->chest.Get()) chest->Collect();
        Haptic(engine::HapticKind::Selection);
    }
    if (op->type == OperationType::UnLockPart2) {
        if (UnlockZoneTarget* unlock = op->unlockpart.Get()) ScheduleFailureCheck(unlock->StartUnLock());
    }
}

void PlayerCollision::OnTriggerExit(engine::Collider& other) {
    Operation* op = ZoneOf(other);
    if (!op) return;
    // Read as it stands on leaving, so a zone that changed type since entry gets the cancel of its
    // new type.
    switch (op->type) {
        case OperationType::build:
            if (RideZoneTarget* ride = op->ride.Get()) ride->CancelBuildRide();
            break;
        case OperationType::RideStart:
            if (RideZoneTarget* ride = op->ride.Get()) ride->CancelStartRideManual();
            break;
        case OperationType::AddManager:
            if (HireZoneTarget* hire = ZoneTargetSlot<HireZoneTarget>::Get())
                hire->CancelStartAddingManager();
            break;
        case OperationType::SpyGlass:
            if (SpyGlassZoneTarget* spyGlass = ZoneTargetSlot<SpyGlassZoneTarget>::Get())
                spyGlass->CancelStartZoomOut();
            break;
        case OperationType::UnLockPart2:
            if (UnlockZoneTarget* unlock = op->unlockpart.Get()) unlock->CancelStartUnLock();
            break;
        case OperationType::CollectMoney:
        case OperationType::Chest:
            // Collected on entering; leaving changes nothing.
            break;
    }
}

void PlayerCollision::ScheduleFailureCheck(bool r) {
    // The check runs even if the keeper has left in the meantime; by then it
    // sees the keeper moving and stays silent.
    ExtensionMethods::Wait(
        *this, [this, r] { FailureCheck(r); }, kFailureCheckDelay);
}

void PlayerCollision::FailureCheck(bool r) {
    if (r) return;
    engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
    // The speed is compared squared, so 1e-10 means slower than 0.00001 units per second. Without
    // a Rigidbody the check stays silent.
    if (!body || body->Velocity().SqrMagnitude() >= 1e-10f) return;
    ExtensionMethods::Print(this, "NOO!!");
    Haptic(engine::HapticKind::Failure);
}
