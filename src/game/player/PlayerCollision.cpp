/*
 * Turns the keeper's steps onto and off ground zones into calls on each zone's target, and answers
 * a refused request with a buzz. OnTriggerEnter starts an action and OnTriggerExit cancels it
 * where the kind allows. Results that can be a refusal go through ScheduleFailureCheck, which
 * lists the zone in refusedZones_ and has FailureCheck look at the keeper after a delay. From then
 * on Update watches for new stops until that list is empty.
 */
#include "player/PlayerCollision.h"

#include <algorithm>
#include <vector>

#include "core/ExtensionMethods.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/GameObject.h"
#include "player/Operation.h"
#include "player/ZoneTargets.h"
#include "ui/ZentGameEvents.h"
#include "ui/ZoneLook.h"

PARK_REGISTER_COMPONENT(PlayerCollision);

namespace {
void Haptic(engine::HapticKind kind) {
    if (ZentGameEvents* events = ZentGameEvents::instance()) events->Haptic(kind);
}

Operation* ZoneOf(engine::Collider& other) {
    if (!ExtensionMethods::IsNameStartWith(other, PlayerCollision::kZonePrefix)) return nullptr;
    return other.GetComponent<Operation>();
}
}  // namespace

// Build, hire, unlock and the two upgrades hand their result to ScheduleFailureCheck. When the
// target is missing, nothing is called and no refusal is recorded.
void PlayerCollision::OnTriggerEnter(engine::Collider& other) {
    Operation* op = ZoneOf(other);
    if (!op) return;
    // One branch per zone kind, each reading the type afresh: a callee may
    // turn its zone into another kind while it acts.
    if (op->type == OperationType::build) {
        if (RideZoneTarget* ride = op->ride.Get()) ScheduleFailureCheck(ride->BuildRide(), other);
    }
    // If BuildRide turns the zone into RideStart, this branch runs in the same contact; a change
    // to a kind tested further up waits for the next entry.
    if (op->type == OperationType::RideStart) {
        Haptic(engine::HapticKind::Selection);
        if (RideZoneTarget* ride = op->ride.Get()) ride->StartRideManual();
    }
    if (op->type == OperationType::CollectMoney) {
        engine::Transform* parent = other.GetTransform().Parent();
        if (CashPileZoneTarget* pile = parent ? parent->GetComponent<CashPileZoneTarget>() : nullptr)
            pile->CollectMoney();
        Haptic(engine::HapticKind::Selection);
        if (SoundZoneTarget* sound = ZoneTargetSlot<SoundZoneTarget>::Get()) sound->Collect();
    }
    if (op->type == OperationType::AddManager) {
        if (HireZoneTarget* hire = ZoneTargetSlot<HireZoneTarget>::Get())
            ScheduleFailureCheck(hire->StartAddingManager(), other);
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
        if (UnlockZoneTarget* unlock = op->unlockpart.Get())
            ScheduleFailureCheck(unlock->StartUnLock(), other);
    }
    if (op->type == OperationType::UpgradeSeats) {
        if (RideZoneTarget* ride = op->ride.Get()) ScheduleFailureCheck(ride->StartUpgradeSeats(), other);
    }
    if (op->type == OperationType::UpgradeLevel) {
        if (RideZoneTarget* ride = op->ride.Get()) ScheduleFailureCheck(ride->StartLevelUp(), other);
    }
}

void PlayerCollision::OnTriggerExit(engine::Collider& other) {
    Operation* op = ZoneOf(other);
    if (!op) return;
    // Leaving ends the refusal whatever the zone's kind, so Update stops watching once no other
    // refused zone remains.
    std::erase_if(refusedZones_, [&](const engine::Ref<engine::Collider>& z) { return z.Get() == &other; });
    // The type is read as it stands now: a zone that changed kind under the keeper gets the cancel
    // of its new kind.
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
        case OperationType::UpgradeSeats:
            if (RideZoneTarget* ride = op->ride.Get()) ride->CancelUpgradeSeats();
            break;
        case OperationType::UpgradeLevel:
            if (RideZoneTarget* ride = op->ride.Get()) ride->CancelLevelUp();
            break;
        case OperationType::CollectMoney:
        case OperationType::Chest:
            // Collected on entering; leaving changes nothing.
            break;
    }
}

// Lists a refused zone at once, and only once however often it refuses. Accepted results are
// scheduled too, and FailureCheck drops them.
void PlayerCollision::ScheduleFailureCheck(bool r, engine::Collider& zone) {
    if (!r && std::none_of(refusedZones_.begin(), refusedZones_.end(),
                           [&](const engine::Ref<engine::Collider>& z) { return z.Get() == &zone; }))
        refusedZones_.emplace_back(&zone);
    // The check runs even if the keeper has left in the meantime; by then it
    // sees the keeper moving and stays silent.
    engine::Ref<engine::Collider> zoneRef(&zone);
    // The lambda holds a Ref, not the reference, because the collider may be gone when the wait
    // ends.
    ExtensionMethods::Wait(
        *this, [this, r, zoneRef] { FailureCheck(r, zoneRef); }, kFailureCheckDelay);
}

void PlayerCollision::FailureCheck(bool r, const engine::Ref<engine::Collider>& zone) {
    if (r) return;
    const bool still = KeeperStill();
    if (still) Fail();
    // A keeper still walking now may stop inside the zone later: from here
    // on each stop there gets its buzz.
    const bool inside =
        zone && std::any_of(refusedZones_.begin(), refusedZones_.end(),
                            [&](const engine::Ref<engine::Collider>& z) { return z == zone; });
    // A zone left during the wait is no longer in refusedZones_, so it starts no watch. wasStill_
    // begins with the state just judged: a keeper who was still has had the buzz and must move
    // before the next one.
    if (inside && !watchingStops_) {
        watchingStops_ = true;
        wasStill_ = still;
    }
}

// Buzzes on the change from moving to still, not on each still frame. With wasStill_ true at
// first, the frames still, moving, still, still give one buzz, on the third.
void PlayerCollision::Update() {
    if (!watchingStops_) return;
    if (!InRefusedZone()) {
        watchingStops_ = false;
        return;
    }
    const bool still = KeeperStill();
    if (still && !wasStill_) Fail();
    wasStill_ = still;
}

// Not a plain query: it prunes refusedZones_ before answering, and Update relies on that before it
// judges a stop.
bool PlayerCollision::InRefusedZone() {
    // A zone switched off or removed sends no leave; it no longer counts.
    std::erase_if(refusedZones_, [](const engine::Ref<engine::Collider>& z) {
        // The null test has to come first, since the other two reach through the reference.
        return !z || !z->IsEnabled() || !z->GetGameObject().ActiveInHierarchy();
    });
    return !refusedZones_.empty();
}

// Still means slower than 1e-5 units per second, the root of 1e-10. Without a Rigidbody the keeper
// never counts as still, so no buzz comes.
bool PlayerCollision::KeeperStill() const {
    const engine::Rigidbody* body = GetComponent<engine::Rigidbody>();
    return body && body->Velocity().SqrMagnitude() < 1e-10f;
}

// Tells each listed zone that has a ZoneLook, not just the one that set off the check.
// FailureCheck gets here without pruning the list, so the loop tests each reference itself.
void PlayerCollision::Fail() {
    ExtensionMethods::Print(this, "NOO!!");
    Haptic(engine::HapticKind::Failure);
    if (SoundZoneTarget* sound = ZoneTargetSlot<SoundZoneTarget>::Get()) sound->Refused();
    // The zone says why on the ground: a price the balance cannot pay flashes.
    for (const engine::Ref<engine::Collider>& z : refusedZones_)
        if (ZoneLook* look = z ? z->GetComponent<ZoneLook>() : nullptr) look->Refused();
}
