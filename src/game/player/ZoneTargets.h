#pragma once
// What an operation zone acts on. PlayerCollision reaches the owner of a zone
// only through these small interfaces, so the keeper's zone handling does not
// depend on the ride station, the cash pile, the chest or the managers.
//
// Two kinds of target:
//
// * Per-zone targets are components the zone's Operation refers to (or, for a
//   cash pile, the component on the zone's parent object). Each is an abstract
//   behaviour type, registered like any component, so scene data can point an
//   Operation field at the concrete component and the loader checks its kind:
//       class RideManager : public RideZoneTarget {
//           PARK_COMPONENT(RideManager, RideZoneTarget)
//           bool BuildRide() override; ...
//       };
//   RideManager (build and manual start), UnLockNewPart (unlock), Chest
//   (open) and MoneyCollection (cash pile) derive from these.
//
// * Singleton targets (the hire manager, the spy glass, the sound manager)
//   are managers reached through their own instance accessor. PlayerCollision
//   cannot name those classes, so each one installs its accessor in a slot at
//   program start:
//       // HireManager.cpp
//       PARK_INSTALL_ZONE_TARGET(HireZoneTarget, HireManager);
//   which stores []{ return HireManager::instance(); }. The slot then asks the
//   manager's accessor at every use, as callers of a singleton must (the
//   instance may be found or created on demand). A slot with nothing
//   installed yields no target and the zone does nothing.
#include <cstdint>

#include "engine/runtime/Component.h"
#include "player/OperationType.h"

class Operation;

// ---- per-zone targets -------------------------------------------------------

// The ride station of a build or manual-start zone.
class RideZoneTarget : public engine::Behaviour {
    PARK_COMPONENT(RideZoneTarget, engine::Behaviour)

public:
    // True when the build fill has begun; false when the ride cannot be
    // bought now (not affordable, already building or built).
    virtual bool BuildRide() = 0;
    // Stops a running build fill; harmless when none runs.
    virtual void CancelBuildRide() = 0;
    virtual void StartRideManual() = 0;
    virtual void CancelStartRideManual() = 0;
    // True when the seat-upgrade fill has begun; false when no upgrade can
    // be bought now. A ride without upgrades refuses.
    virtual bool StartUpgradeSeats() { return false; }
    virtual void CancelUpgradeSeats() {}
    // True when the level fill has begun; false when no level can be bought
    // now (none left, not affordable, or one was bought on this visit).
    virtual bool StartLevelUp() { return false; }
    virtual void CancelLevelUp() {}
    // Dollars the zone of this kind asks for now, or -1 when it offers
    // nothing to buy (bought already, no upgrade left).
    virtual int64_t OfferPrice(OperationType /*type*/) const { return -1; }
};

// The park expansion of an unlock zone.
class UnlockZoneTarget : public engine::Behaviour {
    PARK_COMPONENT(UnlockZoneTarget, engine::Behaviour)

public:
    // True when the unlock fill has begun or the area is already unlocked.
    virtual bool StartUnLock() = 0;
    virtual void CancelStartUnLock() = 0;
    // Dollars the unlock costs, or -1 once the area is open.
    virtual int64_t OfferPrice() const { return -1; }
};

// The chest of a chest zone: opens at once on entering.
class ChestZoneTarget : public engine::Behaviour {
    PARK_COMPONENT(ChestZoneTarget, engine::Behaviour)

public:
    virtual void Collect() = 0;
};

// The cash pile on a collect zone's parent object: credited at once on entering.
class CashPileZoneTarget : public engine::Behaviour {
    PARK_COMPONENT(CashPileZoneTarget, engine::Behaviour)

public:
    virtual void CollectMoney() = 0;
};

// ---- singleton targets --------------------------------------------------------

// The manager-hiring offer.
class HireZoneTarget {
public:
    // True when the hire fill has begun; false when no hire is possible now.
    virtual bool StartAddingManager() = 0;
    virtual void CancelStartAddingManager() = 0;
    // Dollars the next hire costs.
    virtual int64_t OfferPrice() const = 0;

protected:
    ~HireZoneTarget() = default;
};

// The overview zoom.
class SpyGlassZoneTarget {
public:
    virtual void StartZoomOut() = 0;
    virtual void CancelStartZoomOut() = 0;

protected:
    ~SpyGlassZoneTarget() = default;
};

// The sound effects a zone asks for.
class SoundZoneTarget {
public:
    // The money-collect effect.
    virtual void Collect() = 0;
    // The keeper stands still in a zone that refused him.
    virtual void Refused() = 0;

protected:
    ~SoundZoneTarget() = default;
};

// Holds the accessor of the one manager behind a singleton target.
template <class Target>
class ZoneTargetSlot {
public:
    using Accessor = Target* (*)();
    static void Install(Accessor accessor) { accessor_ = accessor; }
    static bool IsInstalled() { return accessor_ != nullptr; }
    // The manager's instance now, or null when no manager type installed itself.
    static Target* Get() { return accessor_ ? accessor_() : nullptr; }

private:
    static inline Accessor accessor_ = nullptr;
};

// Installs Manager::instance() as the target of a singleton slot at program
// start. Use once, in the manager's source file.
#define PARK_INSTALL_ZONE_TARGET(TargetType, Manager)                                               \
    [[maybe_unused]] static const bool park_zone_target_##Manager = [] {                            \
        ::ZoneTargetSlot<TargetType>::Install([]() -> TargetType* { return Manager::instance(); }); \
        return true;                                                                                \
    }()

// What a zone asks the player to pay now, in dollars: a ride, a seat upgrade,
// a ride's next level, a manager or the second area; -1 for a zone that sells nothing (start,
// collect, overview, chest) or has nothing left to sell.
int64_t ZoneOfferPrice(const Operation& zone);
