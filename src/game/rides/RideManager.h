#pragma once
// The ride station: everything about one ride that is not motion. It keeps
// whether the ride was bought and has a manager (stored per ride under its
// object's name), sells and raises the ride, calls visitors to its boarding
// point, seats them, starts the ride by itself (managed) or for the keeper,
// and lets the riders go again afterwards.
//
// Creation runs in two steps: Awake (names the stored keys, copies the
// scene references from RideSetup, claims the boarding point's zone, shows
// the price and the manager markers) and Start (raises a bought ride again
// after a short pause, or starts a ride that needs no purchase, and shuffles
// the seat order). All waits are seconds of scaled game time.
//
// Seat upgrades: a built ride with a manager shows an upgrade zone beside
// its station (hold-to-confirm like the build zone, its circle the station's
// imgFillUpdateSeats). Each upgrade adds one seat, up to maxSeats, at the
// next price of seatUpgradeCosts; the k-th added seat seats its visitors in
// upgradeSeats[k-1] and shows upgradeSeatLooks[k-1] on the ride. The number
// bought is stored under "SeatUpgrades" + rideName and restored at creation,
// before anything reads the seat count. A seat bought while a full load
// waits to start, rides or unloads joins at the end of that cycle. The zone
// sells one upgrade a visit: after a purchase it shows the next price at
// once, and its circle fills again only once the keeper has stepped off it
// and back on.
//
// Levels: every bought ride that carries visitors shows a level zone beside
// its station (its circle the station's imgFillUpdateFare). Each level above
// the first raises the fare by the share levelFareGrowth (compounding: level
// L pays rideFare × (1 + levelFareGrowth)^(L-1), in whole dollars) and costs
// levelCost × levelCostGrowth^(L-1) to reach L+1, so each level takes longer
// to afford than the last and the track goes on until maxLevel (0: no cap)
// or until a price would pass kMaxAmount. The level is stored
// under "RideLevel" + rideName; the station shows it ("Lv 3") and the fare
// label follows it. One level per visit, as for a seat: the keeper steps off
// and on again for the next.
#include <cstdint>
#include <string>
#include <vector>

#include "core/GuardedCall.h"
#include "core/HoldFill.h"
#include "core/StoredProperty.h"
#include "engine/runtime/AnimationCurve.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/TweenHandle.h"
#include "player/ZoneTargets.h"

namespace engine {
class VirtualCamera;
class Image;
class Text;
class MeshRenderer;
}  // namespace engine
class Ride;
class RideSetup;
class RideBoarding;
class MoneyCollection;
class ParkUser;

class RideManager : public RideZoneTarget {
    PARK_COMPONENT(RideManager, RideZoneTarget)

public:
    // ---- scene data and run state (declared order) ------------------------
    std::string rideName;   // the object's name, taken at creation: suffix of the stored keys
    int rideBuildCost = 0;  // whole dollars
    int rideFare = 0;       // whole dollars per boarding visitor
    engine::Ref<Ride> ride;
    engine::Ref<engine::Transform> buildTentObj;
    std::vector<engine::Ref<engine::Transform>> buildRideMain;
    std::vector<engine::Ref<engine::MeshRenderer>> buildMeshMain;
    std::vector<engine::Ref<engine::Transform>> buildRideChilds;
    engine::AnimationCurve ease;                                 // ease of the detail parts' raise
    std::vector<engine::Ref<engine::MeshRenderer>> usersInSeat;  // one seat figure per seat
    engine::Ref<engine::VirtualCamera> camManual;
    engine::Ref<engine::Image> imgFillBuild;
    engine::Ref<engine::Image> imgFillStart;
    engine::Ref<engine::Image> imgFillUpdateSeats;
    engine::Ref<engine::Image> imgFillUpdateFare;
    engine::Ref<engine::Text> txtStatSeats;
    engine::Ref<engine::Text> txtStatFare;
    int maxSeats = 0;
    int currentSeats = 0;   // capacity: a load is complete when this many are seated
    int occupiedSeats = 0;  // seats claimed in this load (called, walking or seated)
    engine::Ref<engine::Transform> pointIn;
    engine::Ref<engine::Transform> pointOut;
    engine::Ref<MoneyCollection> moneyColl;
    engine::Ref<engine::GameObject> statsObj;
    engine::Ref<engine::GameObject> moneyPickObj;
    engine::Ref<engine::Transform> rideGate;
    engine::Ref<engine::Text> txtBuildCost;
    engine::Ref<RideSetup> rideSetup;
    bool isWithoutManager = false;  // counts as managed from its first creation on
    bool isBuiltRequire = true;     // must be bought before it runs
    bool isOnlyForBuild = false;    // a purchase that never carries visitors
    bool isChest = false;           // building it reveals `chest`
    engine::Ref<engine::GameObject> chest;
    bool isBuilding = false;
    HoldFill tweenBuilding;  // the build fill, or its reset
    bool rideStart = false;  // a ride cycle runs, from its start until unloading has ended
    std::vector<engine::Ref<engine::GameObject>> rideUsers;  // seated visitors in boarding order
    engine::TweenHandle twGate;
    HoldFill tweenStartRideManual;  // the start fill, or its reset
    // Seat upgrades (scene): the price of each step in whole dollars, the
    // seat figure of each added seat, and what each added seat shows on the
    // ride (a cabin, a bench); upgrades end at maxSeats or with the table.
    std::vector<int> seatUpgradeCosts;
    std::vector<engine::Ref<engine::MeshRenderer>> upgradeSeats;
    std::vector<engine::Ref<engine::GameObject>> upgradeSeatLooks;
    engine::Ref<engine::Text> txtUpdateSeatsCost;  // copied from RideSetup
    bool isUpgrading = false;                      // an upgrade fill has started and the keeper has not left
    HoldFill tweenUpgradeSeats;                    // the upgrade fill, or its reset
    // Levels (scene): the price of the first level in whole dollars (0: the
    // ride offers none), the factor each further level's price grows by, the
    // share of the fare each level adds, and the highest level (0: no cap).
    int levelCost = 0;
    float levelCostGrowth = 1.5f;
    float levelFareGrowth = 0.1f;
    int maxLevel = 0;
    engine::Ref<engine::Text> txtUpdateFareCost;  // copied from RideSetup
    engine::Ref<engine::Text> txtUpdateFareGain;  // copied from RideSetup
    engine::Ref<engine::Text> txtLevel;           // copied from RideSetup
    // A level fill has started on this visit (or a level was bought on it):
    // cleared only when the keeper leaves the zone.
    bool isLevelling = false;
    HoldFill tweenLevelUp;  // the level fill, or its reset

    static void RegisterFields(engine::TypeBuilder<RideManager>& t);

    // ---- stored properties ------------------------------------------------
    // "Built" + rideName; any non-zero value reads true.
    bool isBuilt() const { return builtStore_.Get(); }
    void SetIsBuilt(bool value) { builtStore_.Set(value); }
    // "hasManager" + rideName; any non-zero value reads true.
    bool hasManager() const { return managerStore_.Get(); }
    void SetHasManager(bool value) { managerStore_.Set(value); }
    // "hasChest" + rideName: the ride's chest was revealed and not yet
    // collected, so it shows again at the next start.
    bool hasChest() const { return chestStore_.Get(); }

    // ---- building ---------------------------------------------------------
    // Starts the one-second build fill; false when refused (building already,
    // bought, or not affordable).
    bool BuildRide() override;
    void CancelBuildRide() override;

    // ---- boarding and the cycle -------------------------------------------
    // A called visitor reached the boarding point: seat it and take its fare.
    void SitRide(ParkUser& user);
    void StartRideManual() override;
    void CancelStartRideManual() override;
    // The ride has come to rest: starts unloading.
    void StopRide();
    // Throws every seat figure off as a limp figure.
    void UserFall();
    // Gives the keeper back its movement and the main camera.
    void PlayerFree();

    // ---- managers ---------------------------------------------------------
    void AddManager();

    // ---- seat upgrades ------------------------------------------------------
    // Starts the one-second upgrade fill; false when refused (upgrading
    // already, no manager, nothing left to add, or not affordable).
    bool StartUpgradeSeats() override;
    void CancelUpgradeSeats() override;
    int64_t OfferPrice(OperationType type) const override;
    // Upgrades bought ("SeatUpgrades" + rideName), within what the ride offers.
    int SeatUpgrades() const;
    // Upgrades the scene offers for this ride in all.
    int SeatUpgradesOffered() const;
    // The price of the next upgrade in whole dollars, or -1 when none is left.
    int NextSeatUpgradePrice() const;
    // The upgrade zone (the upgrade circle's parent object), or null.
    engine::GameObject* UpgradeZone() const;

    // ---- levels -------------------------------------------------------------
    // Starts the one-second level fill; false when refused (a level was
    // bought or is being bought on this visit, none is left, or it is not
    // affordable).
    bool StartLevelUp() override;
    void CancelLevelUp() override;
    // The ride's level ("RideLevel" + rideName), 1 to its highest level.
    int Level() const;
    // The highest level the scene allows (maxLevel, or the stored limit).
    int LevelCap() const;
    // The fare at `level`, whole dollars (at most kMaxAmount).
    int64_t FareAtLevel(int level) const;
    // The fare now: what a boarding visitor pays.
    int64_t Fare() const { return FareAtLevel(Level()); }
    // The price of the next level in whole dollars, or -1 when none is offered.
    int64_t NextLevelPrice() const { return LevelPrice(Level()); }
    // The price of raising the ride from `level` to the next, or -1 when the
    // scene offers no such level (or it would cost more than kMaxAmount).
    int64_t LevelPrice(int level) const;
    // The largest fare or level price, in dollars (10^15: far beyond any
    // balance a park reaches, and exact in a double).
    static constexpr int64_t kMaxAmount = 1'000'000'000'000'000;
    // The level zone (the level circle's parent object), or null.
    engine::GameObject* LevelZone() const;

    // ---- lifecycle --------------------------------------------------------
    void Awake() override;
    void Start() override;

    // ---- what a player or a caller can observe ------------------------------
    // The start zone (the start circle's parent object), or null.
    engine::GameObject* StartZone() const;
    // The build zone's visual (the build circle's parent object), or null.
    engine::GameObject* BuildZone() const;
    // The companion visitors are sent to.
    RideBoarding* Boarding() const;
    // The set-up sequence has been started (it runs for as long as the station is active).
    bool IsSetUp() const { return setupRunning_; }

    // Timings (seconds of scaled game time).
    static constexpr float kRestoreDelayMin = 0.25f, kRestoreDelayMax = 1.0f;
    static constexpr float kFirstReportMin = 4.7f, kFirstReportMax = 5.7f;
    static constexpr float kFirstCallDelay = 2.0f;
    static constexpr float kCallIntervalMin = 1.0f, kCallIntervalMax = 1.7f;
    static constexpr float kManagedStartMin = 0.5f, kManagedStartMax = 1.5f;
    static constexpr float kRideReadyNoticeDelay = 1.45f;
    static constexpr float kUnloadFirstWait = 1.0f;
    static constexpr float kUnloadSpanMin = 7.0f, kUnloadSpanMax = 9.0f;
    static constexpr float kCoolDownManaged = 5.0f, kCoolDownKeeper = 15.0f;
    // No managed cycle (from one self-started run to the next) is shorter
    // than the steps every one of them takes besides its run: the unloading,
    // the cool-down and the start once the last seat is filled.
    static constexpr float kShortestManagedCycle =
        kUnloadFirstWait + kUnloadSpanMin + kCoolDownManaged + kManagedStartMin;
    // Camera priorities: above and below the main camera's 10.
    static constexpr int kRideCameraLive = 11, kRideCameraOff = 9;

private:
    // "CurrentSeats" + rideName: seats reported to the visitor flow; no
    // operation of the game writes it.
    int CurrentSeats() const { return seatsStore_.Get(); }
    void SetCurrentSeats(int value) { seatsStore_.Set(value); }

    engine::Routine SetupRide();
    engine::Routine stopRide();
    void StartRide();
    void HideTent(float t);
    void BuildRideParts();
    void RaiseDetailParts();
    void AddChest();
    void ShowChest();
    void Purchase();
    void StartSetupRide();
    void SetSeatsLabel(const char* prefix, int count);
    void UpgradeSeatsPurchase();
    // Adds the next bought seat to the ride (popping its look in when
    // `animate`), or keeps it for the end of the cycle running now.
    void AddSeat(bool animate);
    void ApplyWaitingSeats();
    // One waiting seat joins: the seat count, its figure and its look.
    void PlaceNextSeat(bool popIn);
    // Shows the upgrade zone with its price while an upgrade can be bought.
    void RefreshUpgradeZone();
    void LevelUpPurchase();
    // Shows the level zone with its price while a level can be bought.
    void RefreshLevelZone();
    void ShowFare();
    void ShowLevel();
    // The manager figure shows beside a managed ride that stands.
    void ShowManagerFigure();

    StoredFlag builtStore_;
    StoredFlag managerStore_;
    StoredFlag chestStore_;
    StoredInt seatsStore_;
    StoredInt seatUpgradesStore_;
    StoredInt levelStore_;
    engine::Ref<RideBoarding> boarding_;
    bool setupRunning_ = false;
    bool raised_ = false;    // the ride stands (raised after a purchase or at start)
    int baseSeats_ = 0;      // the scene's seat count, before upgrades
    int seatsAdded_ = 0;     // upgrades applied to currentSeats so far
    int seatsWaiting_ = 0;   // bought seats waiting for the end of the cycle
    int restoredSeats_ = 0;  // seats restored at creation whose visitors have not been sent for
    bool returned_ = false;  // bought in an earlier game, raised again at start
    GuardedCall callingVisitors_{"calling visitors"};
};
