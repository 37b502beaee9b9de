/*
 * Runs one ride station through its life: it restores stored progress at creation, sells the ride,
 * then repeats the cycle of calling visitors, seating them, running and unloading. SetupRide calls
 * visitors at intervals, SitRide seats them and starts or offers the run once the load is full,
 * and stopRide empties the seats and reopens the ride. The flag rideStart links these steps: it
 * stays set from StartRide to the end of the cool-down and holds back calls and new seats.
 * Purchases share one pattern, a fill tween that a visit starts and leaving cancels, with the
 * money taken when the fill completes. Seat and level counts are read back from the store, so a
 * purchase stores its count before it refreshes signs and zones.
 */
#include "rides/RideManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/ExtensionMethods.h"
#include "core/GameManager.h"
#include "core/TorvMethods.h"
#include "economy/Chest.h"
#include "economy/MoneyCollection.h"
#include "economy/MoneyManager.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/graphics/Renderer.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "engine/tween/Tween.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "player/Operation.h"
#include "player/PlayerMovements.h"
#include "ride_motion/Ride.h"
#include "rides/HireManager.h"
#include "rides/RideBoarding.h"
#include "rides/RideSetup.h"
#include "ui/Celebration.h"
#include "ui/SoundManager.h"
#include "ui/UiManager.h"
#include "ui/ZentGameEvents.h"
#include "visitors/ParkUser.h"
#include "visitors/RandomChildActive.h"
#include "visitors/UserManager.h"

using engine::Ease;
using engine::GameObject;
using engine::Random;
using engine::Ref;
using engine::Transform;
using engine::Tween;
using engine::Vector3;

namespace {
// Seconds for the build zone to shrink, per second of tent collapse.
constexpr float kZoneShrinkFactor = 0.5f;
constexpr float kMainRaiseMin = 0.75f, kMainRaiseMax = 1.0f;
constexpr float kMainRendererDelay = 1.0f;
constexpr float kDetailDelay = 0.75f;
constexpr float kDetailRaiseMin = 0.35f, kDetailRaiseMax = 0.45f;
constexpr float kSeatPopSeconds = 0.35f;
constexpr float kSeatHideSeconds = 0.25f;
// The gate swells to these absolute x and y scales and back, twice.
constexpr float kGateScaleX = 1.15f, kGateScaleY = 1.25f;
constexpr float kGateLegSeconds = 0.09f;
constexpr int kGateLegs = 4;
// Limp figures are thrown up and backwards (impulse, newton-seconds).
constexpr Vector3 kFallUpMin{0, 5, 0}, kFallUpMax{0, 17, 0};
constexpr float kFallBackMin = 3.0f, kFallBackMax = 9.0f;

// The sign is dropped, so a price of -1, which means nothing is on offer, would read as one
// dollar. The zone refreshes therefore check for a negative price before they ask for a label.
std::string PriceLabel(int64_t cost) {
    SmallCurrency c = TorvMethods::GetSmallCurrency(static_cast<float>(std::abs(cost)),
                                                    MidpointRounding::AwayFromZero, true, 2);
    return "$" + c.number + c.unit;
}

void SetText(engine::Text* text, const std::string& value) {
    if (text) text->SetText(value);
}

void SetActive(GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// "+15% FARE": what one level adds, as the level zone's sign shows it (the
// same in every locale).
std::string LevelGainLabel(float share) {
    // The share is rounded to a tenth of a percent: 0.15 becomes 150, then 15, and reads "+15%
    // FARE", while 0.125 reads "+12.5% FARE". The rounding also removes the float's stray digits,
    // which to_chars would otherwise print.
    char buf[32];
    const double percent = std::round(static_cast<double>(share) * 1000.0) / 10.0;
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, percent);
    return "+" + std::string(buf, ec == std::errc() ? end : buf) + "% FARE";
}

// start × factor^(steps), in whole dollars (halves up), or -1 once it passes
// RideManager::kMaxAmount. Multiplied out step by step, so that every
// platform gets the same dollars.
int64_t Compound(double start, double factor, int steps) {
    // The loop stops at the first value past the limit, so a long run of steps can't grow to
    // infinity. The test is written as a negated comparison so that a NaN also gives -1 instead of
    // reaching the integer cast. For example, 10 with factor 1.5 and 2 steps goes 10, 15, 22.5 and
    // returns 23.
    constexpr double kMax = static_cast<double>(RideManager::kMaxAmount);
    double v = start;
    for (int i = 0; i < steps && v <= kMax; ++i) v *= factor;
    if (!(v <= kMax)) return -1;
    return static_cast<int64_t>(std::floor(v + 0.5));
}

// Each zone is found as the parent of its fill image, so moving an image in the hierarchy changes
// which object is shown and hidden. A missing image or one without a parent gives null, which
// callers must expect.
GameObject* ParentObject(const engine::Component* c) {
    if (!c) return nullptr;
    Transform* parent = c->GetTransform().Parent();
    return parent ? &parent->GetGameObject() : nullptr;
}
}  // namespace

void RideManager::RegisterFields(engine::TypeBuilder<RideManager>& t) {
    PARK_FIELD(t, rideName);
    PARK_FIELD(t, rideBuildCost);
    PARK_FIELD(t, rideFare);
    PARK_FIELD(t, ride);
    PARK_FIELD(t, buildTentObj);
    PARK_FIELD(t, buildRideMain);
    PARK_FIELD(t, buildMeshMain);
    PARK_FIELD(t, buildRideChilds);
    PARK_FIELD(t, ease);
    PARK_FIELD(t, usersInSeat);
    PARK_FIELD(t, camManual);
    PARK_FIELD(t, imgFillBuild);
    PARK_FIELD(t, imgFillStart);
    PARK_FIELD(t, imgFillUpdateSeats);
    PARK_FIELD(t, imgFillUpdateFare);
    PARK_FIELD(t, txtStatSeats);
    PARK_FIELD(t, txtStatFare);
    PARK_FIELD(t, maxSeats);
    PARK_FIELD(t, currentSeats);
    PARK_FIELD(t, occupiedSeats);
    PARK_FIELD(t, pointIn);
    PARK_FIELD(t, pointOut);
    PARK_FIELD(t, moneyColl);
    PARK_FIELD(t, statsObj);
    PARK_FIELD(t, moneyPickObj);
    PARK_FIELD(t, rideGate);
    PARK_FIELD(t, txtBuildCost);
    PARK_FIELD(t, rideSetup).Required();
    PARK_FIELD(t, isWithoutManager);
    PARK_FIELD(t, isBuiltRequire);
    PARK_FIELD(t, isOnlyForBuild);
    PARK_FIELD(t, isChest);
    PARK_FIELD(t, chest);
    PARK_FIELD(t, isBuilding);
    PARK_FIELD(t, rideStart);
    PARK_FIELD(t, rideUsers);
    PARK_FIELD(t, seatUpgradeCosts);
    PARK_FIELD(t, upgradeSeats);
    PARK_FIELD(t, upgradeSeatLooks);
    PARK_FIELD(t, txtUpdateSeatsCost);
    PARK_FIELD(t, isUpgrading);
    // A cost growth of at least 1 keeps prices from falling with the level. The fare growth is a
    // share that FareAtLevel adds to 1, so 0 means a flat fare. A maxLevel of 0 sets no limit of
    // its own (see LevelCap).
    PARK_FIELD(t, levelCost).Range(0, std::numeric_limits<int>::max());
    PARK_FIELD(t, levelCostGrowth).Range(1.0, 10.0);
    PARK_FIELD(t, levelFareGrowth).Range(0.0, 10.0);
    PARK_FIELD(t, maxLevel).Range(0, StoreRanges::kMaxRideLevel);
    PARK_FIELD(t, txtUpdateFareCost);
    PARK_FIELD(t, txtUpdateFareGain);
    PARK_FIELD(t, txtLevel);
    PARK_FIELD(t, isLevelling);
}

RideBoarding* RideManager::Boarding() const {
    return boarding_.Get();
}
GameObject* RideManager::StartZone() const {
    return ParentObject(imgFillStart.Get());
}
GameObject* RideManager::BuildZone() const {
    return ParentObject(imgFillBuild.Get());
}
GameObject* RideManager::UpgradeZone() const {
    return ParentObject(imgFillUpdateSeats.Get());
}
GameObject* RideManager::LevelZone() const {
    return ParentObject(imgFillUpdateFare.Get());
}

// ---- creation ---------------------------------------------------------------

void RideManager::Awake() {
    // The object's name replaces whatever the scene put in this field. Since every key below
    // contains it, renaming the object makes the ride start without its stored progress.
    rideName = Name();
    // The keys are composed once, from the name the object has now.
    builtStore_ =
        StoredFlag{StoreKeys::Compose(StoreKeys::kBuiltPrefix, rideName), FlagRule::NonZeroIsTrue, 0};
    managerStore_ =
        StoredFlag{StoreKeys::Compose(StoreKeys::kHasManagerPrefix, rideName), FlagRule::NonZeroIsTrue, 0};
    // Seats bought as upgrades come first: every later step reads the seat
    // count they make.
    seatUpgradesStore_ =
        StoredInt{StoreKeys::Compose(StoreKeys::kSeatUpgradesPrefix, rideName), 0, 0, StoreRanges::kMaxSeats};
    // Taken before the restored upgrades raise currentSeats. SeatUpgradesOffered subtracts this
    // base from maxSeats, so a base taken after the loop would count bought seats twice and offer
    // too few.
    baseSeats_ = currentSeats;
    levelStore_ = StoredInt{StoreKeys::Compose(StoreKeys::kRideLevelPrefix, rideName), 1, 1,
                            StoreRanges::kMaxRideLevel};
    for (int bought = SeatUpgrades(); bought > 0; --bought) AddSeat(false);
    // Remembered for SetupRide, which reports these seats with a returning ride's crowd and then
    // clears the number.
    restoredSeats_ = seatsAdded_;
    // The seats the scene gives the ride: upgrades tell the crowd of
    // themselves (SeatsAdded), so the report is the same before and after.
    seatsStore_ = StoredInt{StoreKeys::Compose(StoreKeys::kCurrentSeatsPrefix, rideName), baseSeats_, 0,
                            StoreRanges::kMaxSeats};
    chestStore_ =
        StoredFlag{StoreKeys::Compose(StoreKeys::kHasChestPrefix, rideName), FlagRule::NonZeroIsTrue, 0};
    // Collecting the chest clears the ride's key in the same step as it pays.
    if (GameObject* box = chest.Get())
        if (Chest* c = box->GetComponent<Chest>()) c->KeepWaitingUnder(chestStore_);

    RideBoarding* board = GetComponent<RideBoarding>();
    if (!board) board = &GetGameObject().AddComponent<RideBoarding>();
    // Set here directly so that the companion answers for this station without a lookup. A
    // companion already on the object is reused, not doubled.
    board->station_ = this;
    boarding_ = board;

    RideSetup* setup = rideSetup.Get();
    if (setup) {
        // From here on the setup's references replace those on this component, even where the
        // setup leaves one empty. Labels are written after this block, so their text lands on the
        // objects that stay in use.
        camManual = setup->camManual;
        imgFillBuild = setup->imgFillBuild;
        imgFillStart = setup->imgFillStart;
        txtStatSeats = setup->txtStatSeats;
        txtStatFare = setup->txtStatFare;
        pointIn = setup->pointIn;
        if (Transform* in = pointIn.Get())
            if (Operation* op = in->GetComponent<Operation>()) op->ride = this;
        pointOut = setup->pointOut;
        moneyColl = setup->moneyColl;
        // The fares lying on the pile are kept with the ride's other keys.
        if (MoneyCollection* pile = moneyColl.Get())
            pile->KeepWaitingUnder(StoreKeys::Compose(StoreKeys::kPileMoneyPrefix, rideName),
                                   static_cast<float>(rideFare));
        statsObj = setup->statsObj;
        moneyPickObj = setup->moneyPickObj;
        txtBuildCost = setup->txtBuildCost;
        // UpgradeZone() looks the zone up through this image, so the image must be assigned before
        // the zone's Operation is pointed at this ride. The level zone below depends on the same
        // order.
        imgFillUpdateSeats = setup->imgFillUpdateSeats;
        txtUpdateSeatsCost = setup->txtUpdateSeatsCost;
        if (GameObject* zone = UpgradeZone())
            if (Operation* op = zone->GetComponent<Operation>()) op->ride = this;
        imgFillUpdateFare = setup->imgFillUpdateFare;
        txtUpdateFareCost = setup->txtUpdateFareCost;
        txtUpdateFareGain = setup->txtUpdateFareGain;
        txtLevel = setup->txtLevel;
        if (GameObject* zone = LevelZone())
            if (Operation* op = zone->GetComponent<Operation>()) op->ride = this;
    }
    SetText(txtUpdateFareGain.Get(), LevelGainLabel(levelFareGrowth));
    ShowLevel();
    SetText(txtBuildCost.Get(), PriceLabel(rideBuildCost));
    if (setup) rideGate = setup->gate;

    // A ride with this flag counts as managed from the start. It is set before the branch below,
    // so the signs and the manager figure already agree with it.
    if (isWithoutManager) SetHasManager(true);
    if (setup) {
        if (hasManager()) {
            SetActive(setup->txtManagerAvailable.Get(), true);
            SetActive(setup->txtManagerNotAvailable.Get(), false);
            ShowManagerFigure();
        } else {
            SetActive(setup->txtManagerAvailable.Get(), false);
            SetActive(setup->txtManagerNotAvailable.Get(), true);
        }
    }
}

// Three cases meet here. A ride bought in an earlier game announces itself at once and rises after
// a random delay, with the tent removed in zero seconds. A ride that needs no purchase opens
// immediately. One still to be bought does nothing but mix its seats, and waits for Purchase. The
// flag returned_ must be set before SetupRide runs, because it decides how the crowd is reported.
void RideManager::Start() {
    if (isBuilt() && isBuiltRequire) {
        returned_ = true;
        UserManager::instance()->ParkReturned();
        ExtensionMethods::Wait(
            *this,
            [this] {
                HideTent(0.0f);
                BuildRideParts();
                if (isChest && hasChest()) ShowChest();
            },
            Random::Range(kRestoreDelayMin, kRestoreDelayMax));
    }
    if (!isBuiltRequire) {
        StartSetupRide();
        raised_ = true;
        RefreshUpgradeZone();
        RefreshLevelZone();
    }
    // SitRide hands out seats by boarding number, so the order of this list decides which seat
    // each visitor gets.
    usersInSeat = ExtensionMethods::RandomArray(usersInSeat);
}

// The flag is set only if the routine really started. ApplyWaitingSeats reads it and leaves the
// seats label alone until SetupRide has taken it over.
void RideManager::StartSetupRide() {
    if (StartRoutine(SetupRide())) setupRunning_ = true;
}

// With 3 visitors and 8 seats the label reads "Strength 3/8". The total is read at the time of the
// call, so a seat placed later shows after the next call.
void RideManager::SetSeatsLabel(const char* prefix, int count) {
    if (engine::Text* t = txtStatSeats.Get())
        t->SetText(std::string(prefix) + std::to_string(count) + "/" + std::to_string(currentSeats));
}

void RideManager::ShowFare() {
    // The fare goes through its decimal text and back, as the label always did.
    SmallCurrency fare = TorvMethods::GetSmallCurrency(std::stof(std::to_string(Fare())),
                                                       MidpointRounding::AwayFromZero, false, 2);
    SetText(txtStatFare.Get(), "Fare $" + fare.number + fare.unit);
}

void RideManager::ShowLevel() {
    SetText(txtLevel.Get(), "Lv " + std::to_string(Level()));
}

engine::Routine RideManager::SetupRide() {
    ShowFare();
    SetSeatsLabel("Strength ", occupiedSeats);

    co_await engine::WaitForSeconds{Random::Range(kFirstReportMin, kFirstReportMax)};
    // A ride of an earlier game brings back the crowd it had, with the
    // visitors its restored seat upgrades brought when they were bought.
    if (returned_)
        UserManager::instance()->StationReturned(CurrentSeats(), restoredSeats_);
    else
        UserManager::instance()->TotalUserSeats(CurrentSeats());
    restoredSeats_ = 0;
    co_await engine::WaitForSeconds{kFirstCallDelay};

    // Drawn once per start of the routine, so a ride keeps its own rhythm and different rides call
    // at different intervals.
    const float interval = Random::Range(kCallIntervalMin, kCallIntervalMax);
    for (;;) {
        // occupiedSeats counts the visitors already called, while rideUsers holds those aboard.
        // With 8 seats and 5 called, the ride asks for 3; if 2 are granted the count becomes 7 and
        // the next pass asks for 1. Without this count, visitors still walking would be called for
        // again. A call that throws leaves the count unchanged.
        if (occupiedSeats < currentSeats && !rideStart) {
            // The one guarded call of the game: a failure while calling
            // visitors is logged, dropped, and the call tried again next time.
            callingVisitors_.Run(*this, [&] {
                Transform* in = pointIn.Get();
                RideBoarding* board = boarding_.Get();
                if (in && board)
                    occupiedSeats +=
                        UserManager::instance()->RideAvailable(currentSeats - occupiedSeats, *in, *board);
            });
        }
        co_await engine::WaitForSeconds{interval};
    }
}

// ---- building ---------------------------------------------------------------

bool RideManager::BuildRide() {
    // Returns true only when the fill has started. No money moves yet: the balance is checked here
    // and charged in Purchase when the circle is full, so it may have changed in between.
    // isBuilding keeps a second call from starting another fill during the same visit.
    if (isBuilding || isBuilt()) return false;
    if (!MoneyManager::instance()->CanBuy(rideBuildCost)) return false;
    engine::Image* img = imgFillBuild.Get();
    if (!img) return false;
    isBuilding = true;
    // The callback holds a Ref and checks it, so a fill that completes after the station is gone
    // does nothing. The other fills below do the same.
    Ref<RideManager> self(this);
    tweenBuilding.Start(*img, [self] {
        if (RideManager* s = self.Get()) s->Purchase();
    });
    return true;
}

// If the payment fails, nothing changes and isBuilding stays set until CancelBuildRide. After it,
// the order matters: the ride must be marked built before BuildRideParts, because
// ShowManagerFigure hides behind that flag for a ride that has to be bought.
void RideManager::Purchase() {
    if (!MoneyManager::instance()->Buy(rideBuildCost)) return;
    SoundManager::instance()->BuildRide();
    if (Celebration* party = Celebration::Current()) party->RideBought(GetTransform());
    SetIsBuilt(true);
    HideTent(1.0f);
    BuildRideParts();
    AddChest();
    HireManager::instance()->CanAddManager(MoneyManager::instance()->currentMoney());
    ZentGameEvents::instance()->Haptic(engine::HapticKind::Success);
    GameManager* gm = GameManager::instance();
    // Each ride bought raises the game's level by one. Going from 4 to 5, for example, stores 5,
    // sends it with the event and asks for a review.
    const int level = gm->CurrentLevel() + 1;
    gm->SetCurrentLevel(level);
    ZentGameEvents::instance()->LevelEvent(ZentGameEvents::LevelEvents::RideBuilt, level, Name());
    if (level == 5 || level == 7 || level == 11) ZentGameEvents::instance()->GetReview();
}

// After the purchase there is nothing to cancel, as HideTent is already removing the zone. Before
// it, clearing isBuilding lets the next visit start a new fill, also after a payment that was
// refused.
void RideManager::CancelBuildRide() {
    if (isBuilt()) return;
    isBuilding = false;
    if (engine::Image* img = imgFillBuild.Get()) tweenBuilding.Cancel(*img, {});
}

// Takes the seconds for the tent; the zone shrinks in half that time, so 1.0 gives 1 s and 0.5 s.
// Start passes 0 for a restored ride. Both objects are destroyed when their shrink ends, not
// merely hidden.
void RideManager::HideTent(float t) {
    auto collapse = [](GameObject* object, float seconds) {
        if (!object) return;
        Ref<GameObject> target(object);
        Tween::Scale(object->GetTransform(), 0.0f, seconds).SetEase(Ease::OutQuint).OnComplete([target] {
            if (GameObject* o = target.Get()) o->GetWorld().Destroy(*o);
        });
    };
    collapse(BuildZone(), t * kZoneShrinkFactor);
    if (Transform* tent = buildTentObj.Get()) collapse(&tent->GetGameObject(), t);
}

// Shared by a fresh purchase and a restored ride. Main parts grow at once, details follow after
// 0.75 s, and the listed renderers turn on after 1 s. The calling of visitors starts here too,
// without waiting for the details, while the upgrade and level zones wait for raised_.
void RideManager::BuildRideParts() {
    if (RideSetup* setup = rideSetup.Get()) {
        const bool managed = hasManager();
        SetActive(setup->txtManagerAvailable.Get(), managed);
        SetActive(setup->txtManagerNotAvailable.Get(), !managed);
    }
    ShowManagerFigure();
    for (const Ref<Transform>& ref : buildRideMain) {
        Transform* part = ref.Get();
        if (!part) continue;
        part->GetGameObject().SetActive(true);
        // The scene's scale is the size to grow to, so it has to be read before the part is set to
        // zero; read afterwards, the part would stay invisible.
        const Vector3 target = part->LocalScale();
        part->SetLocalScale(Vector3{0, 0, 0});
        Tween::Scale(*part, target, Random::Range(kMainRaiseMin, kMainRaiseMax)).SetEase(Ease::OutQuint);
    }
    // The delay equals the longest main raise (1 s), so these renderers turn on no earlier than
    // the main parts are due to reach full size.
    for (const Ref<engine::MeshRenderer>& ref : buildMeshMain) {
        ExtensionMethods::Wait(
            *this,
            [ref] {
                if (engine::MeshRenderer* r = ref.Get()) r->SetEnabled(true);
            },
            kMainRendererDelay);
    }
    ExtensionMethods::Wait(
        *this, [this] { RaiseDetailParts(); }, kDetailDelay);
    if (!isOnlyForBuild) StartSetupRide();
}

void RideManager::RaiseDetailParts() {
    for (const Ref<Transform>& ref : buildRideChilds) {
        Transform* part = ref.Get();
        if (!part) continue;
        part->GetGameObject().SetActive(true);
        const Vector3 target = part->LocalScale();
        part->SetLocalScale(Vector3{0, 0, 0});
        Tween::Scale(*part, target, Random::Range(kDetailRaiseMin, kDetailRaiseMax)).SetEase(ease);
    }
    if (!isOnlyForBuild) {
        SetActive(statsObj.Get(), true);
        SetActive(moneyPickObj.Get(), true);
    }
    // From this point seats and levels can be sold. The flag must be set before the two refreshes,
    // since both keep their zone hidden without it.
    raised_ = true;
    RefreshUpgradeZone();
    RefreshLevelZone();
}

void RideManager::AddChest() {
    if (!isChest || !chest) return;
    // Stored in the purchase's own save, so the chest is never lost to a
    // restart before it is collected.
    chestStore_.Set(true);
    ShowChest();
}

// Shows the box without touching the stored flag. Start uses it directly for a chest that is still
// waiting from an earlier game, where AddChest would store the flag again.
void RideManager::ShowChest() {
    SetActive(chest.Get(), true);
}

// ---- boarding and the ride cycle --------------------------------------------

void RideManager::SitRide(ParkUser& user) {
    // The visitor is hidden, not destroyed, and a figure on the seat takes its place. The object
    // stays in rideUsers until stopRide sends it back into the park, so the order of that list has
    // to stay as it is during a load.
    user.SetState(UserState::busy);
    GameObject& visitor = user.GetGameObject();
    rideUsers.emplace_back(&visitor);
    visitor.SetActive(false);
    const int seated = static_cast<int>(rideUsers.size());
    SetSeatsLabel("Strength ", seated);

    // Seats are handed out in boarding order: the third visitor takes usersInSeat[2]. If the list
    // is shorter than the load, the visitor still counts and pays, but no figure appears.
    const size_t seatIndex = static_cast<size_t>(seated - 1);
    engine::MeshRenderer* seat = seatIndex < usersInSeat.size() ? usersInSeat[seatIndex].Get() : nullptr;
    if (seat) {
        Transform& seatTransform = seat->GetTransform();
        if (seatTransform.ChildCount() > 0)
            if (auto* variant = seatTransform.GetChild(0)->GetComponent<RandomChildActive>())
                variant->ChangeRandom();
        seat->GetGameObject().SetActive(true);
        // The seated figure wears the visitor's look.
        Transform& body = visitor.GetTransform();
        if (body.ChildCount() > 0)
            if (auto* skin = body.GetChild(0)->GetComponent<engine::SkinnedMeshRenderer>())
                seat->sharedMaterial = skin->sharedMaterial;
        const Vector3 target = seatTransform.LocalScale();
        seatTransform.SetLocalScale(Vector3{0, 0, 0});
        Tween::Scale(seatTransform, target, kSeatPopSeconds).SetEase(Ease::OutBack);
    }

    // The fare goes onto the pile at boarding, not at the start of the run. A level bought while
    // visitors are still boarding therefore raises the fare for the next one, not for those
    // already seated.
    if (MoneyCollection* pile = moneyColl.Get()) pile->AddMoney(static_cast<float>(Fare()));

    // One swell runs at a time. A second tween started halfway would take the swollen scale as its
    // starting point and return the gate to that. The even number of legs (4 of 0.09 s, 0.36 s in
    // all) brings it back to its own scale.
    if (!twGate.IsActive()) {
        if (Transform* gate = rideGate.Get()) {
            const Vector3 swell{kGateScaleX, kGateScaleY, gate->LocalScale().z};
            Ref<RideManager> self(this);
            twGate = Tween::Scale(*gate, swell, kGateLegSeconds)
                         .SetEase(Ease::InOutQuart)
                         .SetLoops(kGateLegs, engine::LoopType::Yoyo)
                         .OnComplete([self] {
                             if (RideManager* s = self.Get()) s->twGate.Reset();
                         });
        }
    }

    // Equality makes this happen once, on the boarding that fills the ride: with 8 seats, at the
    // eighth visitor. ApplyWaitingSeats adds no seat to a full load, so the total can't move away
    // before the run starts.
    if (seated == currentSeats && !rideStart) {
        if (hasManager()) {
            ExtensionMethods::Wait(
                *this, [this] { StartRide(); }, Random::Range(kManagedStartMin, kManagedStartMax));
        } else {
            SetActive(StartZone(), true);
            // Only a ride still waiting is announced: a keeper already on the
            // start spot, or a manager hired meanwhile, may have started it.
            ExtensionMethods::Wait(
                *this,
                [this] {
                    GameObject* zone = StartZone();
                    if (zone && zone->ActiveSelf() && !rideStart) UiManager::instance()->NotiFyRideReady();
                },
                kRideReadyNoticeDelay);
        }
    }
}

void RideManager::StartRideManual() {
    engine::Image* img = imgFillStart.Get();
    if (!img) return;
    Ref<RideManager> self(this);
    tweenStartRideManual.Start(*img, [self] {
        RideManager* s = self.Get();
        if (!s) return;
        // The camera and the movement hold go together: PlayerFree undoes both, under the same
        // MoveHold::Ride. Until then the keeper can't walk.
        if (engine::VirtualCamera* cam = s->camManual.Get()) cam->priority = kRideCameraLive;
        PlayerMovements::instance()->SetMove(false, MoveHold::Ride);
        if (engine::Image* fill = s->imgFillStart.Get()) fill->SetFillAmount(0.0f);
        // A visible start zone means a full load without a starter. AddManager reads it that way,
        // so hiding it here, before StartRide, keeps a manager hired later from starting the same
        // load again.
        SetActive(s->StartZone(), false);
        s->StartRide();
        ZentGameEvents::instance()->LevelEvent(ZentGameEvents::LevelEvents::RideBuilt,
                                               GameManager::instance()->CurrentLevel(),
                                               "PlayRide " + s->Name());
    });
}

// Once the run has begun the fill has done its work and was emptied, so leaving the spot must not
// touch it.
void RideManager::CancelStartRideManual() {
    if (rideStart) return;
    if (engine::Image* img = imgFillStart.Get()) tweenStartRideManual.Cancel(*img, {});
}

// rideStart is set before the ride moves and cleared at the end of stopRide. The manager is looked
// up at this moment and the answer passed on, so a manager hired during the run changes nothing
// about how it was started.
void RideManager::StartRide() {
    rideStart = true;
    const bool managed = hasManager();
    if (!managed) ZentGameEvents::instance()->Haptic(engine::HapticKind::Selection);
    if (Ride* r = ride.Get()) r->RideStart(managed);
}

void RideManager::PlayerFree() {
    ZentGameEvents::instance()->Haptic(engine::HapticKind::Selection);
    if (engine::VirtualCamera* cam = camManual.Get()) cam->priority = kRideCameraOff;
    PlayerMovements::instance()->SetMove(true, MoveHold::Ride);
}

// Puts a limp copy at every seat figure and hides the figure. rideUsers is left as it is, so the
// visitors themselves still return to the park through stopRide. Without a ragdoll to copy, the
// seats stay as they are.
void RideManager::UserFall() {
    Transform* ragDoll = UserManager::instance()->parkUserRagDoll.Get();
    if (!ragDoll) return;
    engine::World& world = GetWorld();
    for (const Ref<engine::MeshRenderer>& ref : usersInSeat) {
        engine::MeshRenderer* seat = ref.Get();
        if (!seat) continue;
        Transform& seatTransform = seat->GetTransform();
        GameObject& figure =
            world.Instantiate(ragDoll->GetGameObject(), seatTransform.Position(), seatTransform.Rotation());
        figure.SetActive(true);
        // The throw is relative to the seat, so riders fly backwards whichever way it faces. For a
        // seat facing (0, 0, 1) the two bounds are (0, 5, -3) and (0, 17, -9).
        const Vector3 f = seatTransform.Forward();
        ExtensionMethods::RagDollForce(figure.GetTransform(), kFallUpMin - f * kFallBackMin,
                                       kFallUpMax - f * kFallBackMax);
        Transform& figureTransform = figure.GetTransform();
        // SitRide gave the seat the visitor's material, so copying it from the seat keeps the same
        // look on the falling figure.
        if (figureTransform.ChildCount() > 0)
            if (auto* look = figureTransform.GetChild(0)->GetComponent<engine::Renderer>())
                look->sharedMaterial = seat->sharedMaterial;
        seat->GetGameObject().SetActive(false);
    }
}

void RideManager::StopRide() {
    StartRoutine(stopRide());
}

// Lets the riders out one by one, then cools down, and only then reopens the ride. Since rideStart
// is still set all this time, no visitor is called and no seat is added while the lists are being
// walked.
engine::Routine RideManager::stopRide() {
    co_await engine::WaitForSeconds{kUnloadFirstWait};
    const int t = static_cast<int>(rideUsers.size());
    int i = 0;
    for (size_t k = 0; k < rideUsers.size(); ++k) {
        if (GameObject* rider = rideUsers[k].Get())
            if (ParkUser* user = rider->GetComponent<ParkUser>())
                UserManager::instance()->SendRandomIdle(*user, true, false);
        // Rider number k sat on usersInSeat[k], so the same index empties the right seat. This
        // holds because the list is mixed again only after the loop.
        const size_t seatIndex = static_cast<size_t>(i);
        if (engine::MeshRenderer* seat =
                seatIndex < usersInSeat.size() ? usersInSeat[seatIndex].Get() : nullptr) {
            Transform& seatTransform = seat->GetTransform();
            const Vector3 rest = seatTransform.LocalScale();
            Ref<Transform> seatRef(seatTransform);
            Tween::Scale(seatTransform, 0.0f, kSeatHideSeconds)
                .SetEase(Ease::OutQuint)
                .OnComplete([seatRef, rest] {
                    if (Transform* s = seatRef.Get()) {
                        // SitRide reads the figure's scale as the size to pop up to, so the
                        // shrunken figure gets its resting scale back as it is hidden. Left at
                        // zero, it would be invisible on the next run.
                        s->SetLocalScale(rest);
                        s->GetGameObject().SetActive(false);
                    }
                });
        }
        ++i;
        SetSeatsLabel("Seats ", static_cast<int>(rideUsers.size()) - i);
        // The whole unload takes 7 to 9 s whatever the seat count.
        const float n = static_cast<float>(t);
        // The span is shared among the riders: with 8 of them each wait lies between 0.875 and
        // 1.125 s. The loop body runs only with a rider aboard, so the divisor is at least 1.
        co_await engine::WaitForSeconds{Random::Range(kUnloadSpanMin / n, kUnloadSpanMax / n)};
    }
    rideUsers.clear();
    usersInSeat = ExtensionMethods::RandomArray(usersInSeat);
    // Asked now and not at the start, so a manager hired during the run already gives the managed
    // cool-down.
    co_await engine::WaitForSeconds{hasManager() ? kCoolDownManaged : kCoolDownKeeper};
    // Both resets come before ApplyWaitingSeats, which does nothing while rideStart is set. With
    // the count at 0, the loop in SetupRide calls a full load on its next pass, including any seat
    // placed here.
    rideStart = false;
    occupiedSeats = 0;
    ApplyWaitingSeats();
}

// ---- managers ---------------------------------------------------------------

void RideManager::ShowManagerFigure() {
    // The figure works the ride: it stands there once the ride does, not at
    // a tent still waiting to be bought.
    RideSetup* setup = rideSetup.Get();
    // Creation, building and hiring all call this, and it does nothing until both conditions hold.
    // The ride and the manager can therefore be bought in either order.
    if (!setup || !hasManager() || (isBuiltRequire && !isBuilt())) return;
    SetActive(setup->modelManager.Get(), true);
}

// If a full load is waiting for the keeper, the manager takes it over after the usual managed
// delay. A hidden start zone means no load is waiting there, and the next full one starts through
// SitRide. Seat upgrades need a manager, so their zone is refreshed last.
void RideManager::AddManager() {
    SetHasManager(true);
    GameObject* zone = StartZone();
    if (zone && zone->ActiveSelf()) {
        zone->SetActive(false);
        ExtensionMethods::Wait(
            *this, [this] { StartRide(); }, Random::Range(kManagedStartMin, kManagedStartMax));
    }
    if (RideSetup* setup = rideSetup.Get()) {
        SetActive(setup->txtManagerAvailable.Get(), true);
        SetActive(setup->txtManagerNotAvailable.Get(), false);
    }
    ShowManagerFigure();
    RefreshUpgradeZone();
}

// ---- seat upgrades ----------------------------------------------------------

int64_t RideManager::OfferPrice(OperationType type) const {
    // Gives the price of what a zone sells now, or -1 when it sells nothing. Callers must test for
    // the negative value before they use it as an amount.
    if (type == OperationType::build) return isBuilt() ? -1 : rideBuildCost;
    if (type == OperationType::UpgradeSeats) return NextSeatUpgradePrice();
    if (type == OperationType::UpgradeLevel) return raised_ && !isOnlyForBuild ? NextLevelPrice() : -1;
    return -1;
}

// The scene limits upgrades in two ways, by room and by prices. With 8 seats, maxSeats 10 and
// three prices, two are offered; a maxSeats below the base gives 0.
int RideManager::SeatUpgradesOffered() const {
    return std::max(0, std::min(maxSeats - baseSeats_, static_cast<int>(seatUpgradeCosts.size())));
}

// The stored count is cut to what the scene offers now, which keeps it a valid position in the
// price list even if the scene has fewer upgrades than before.
int RideManager::SeatUpgrades() const {
    return std::clamp(seatUpgradesStore_.Get(), 0, SeatUpgradesOffered());
}

// The number bought is also the index of the next price: after one purchase the second entry
// applies. -1 means all are bought.
int RideManager::NextSeatUpgradePrice() const {
    const int bought = SeatUpgrades();
    return bought < SeatUpgradesOffered() ? seatUpgradeCosts[static_cast<size_t>(bought)] : -1;
}

// The offer depends on raised_, the manager and the number bought, so call this after a change to
// any of them. The sign is left alone when nothing is on offer.
void RideManager::RefreshUpgradeZone() {
    GameObject* zone = UpgradeZone();
    if (!zone) return;
    const int price = NextSeatUpgradePrice();
    const bool offered = raised_ && !isOnlyForBuild && price >= 0 && hasManager();
    if (offered) SetText(txtUpdateSeatsCost.Get(), PriceLabel(price));
    // A hidden zone sends no leave: the visit is over.
    if (!offered) isUpgrading = false;
    zone->SetActive(offered);
}

// The checks mirror those of the zone, so a visit that begins as the offer ends starts nothing.
// The price is read again when the fill completes, and that later price is the one paid.
bool RideManager::StartUpgradeSeats() {
    if (isUpgrading || !raised_) return false;
    const int price = NextSeatUpgradePrice();
    if (price < 0 || !hasManager()) return false;
    if (!MoneyManager::instance()->CanBuy(price)) return false;
    engine::Image* img = imgFillUpdateSeats.Get();
    if (!img) return false;
    isUpgrading = true;
    Ref<RideManager> self(this);
    tweenUpgradeSeats.Start(*img, [self] {
        if (RideManager* s = self.Get()) s->UpgradeSeatsPurchase();
    });
    return true;
}

void RideManager::CancelUpgradeSeats() {
    // Cleared even without an image to empty, so that the next visit can start a fill.
    isUpgrading = false;
    if (engine::Image* img = imgFillUpdateSeats.Get()) tweenUpgradeSeats.Cancel(*img, {});
}

void RideManager::UpgradeSeatsPurchase() {
    const int price = NextSeatUpgradePrice();
    // As with a purchase, a payment the balance no longer covers leaves the
    // circle full until the keeper leaves.
    if (price < 0 || !MoneyManager::instance()->Buy(price)) return;
    // The purchase is stored before the seat is placed, because AddSeat may hold the seat back
    // until a run ends. After a restart in between, Awake restores it from this count.
    seatUpgradesStore_.Set(SeatUpgrades() + 1);
    SoundManager::instance()->Upgrade();
    if (Celebration* party = Celebration::Current()) party->UpgradeBought(GetTransform());
    ZentGameEvents::instance()->Haptic(engine::HapticKind::Success);
    AddSeat(true);
    // One upgrade a visit, as with every purchase: the circle empties and the
    // zone shows the next price at once, but fills again only after the
    // keeper has stepped off it (isUpgrading stays set until he leaves).
    if (engine::Image* img = imgFillUpdateSeats.Get()) img->SetFillAmount(0.0f);
    RefreshUpgradeZone();
    ZentGameEvents::instance()->LevelEvent(ZentGameEvents::LevelEvents::RideBuilt,
                                           GameManager::instance()->CurrentLevel(), "Add_Seat_to_" + Name());
}

void RideManager::AddSeat(bool inPlay) {
    // Counts seats that are paid for but not yet placed. Several can gather here during one run,
    // and they are then placed together.
    ++seatsWaiting_;
    if (inPlay) {
        ApplyWaitingSeats();
        return;
    }
    // Restored at creation: the seats stand from the start.
    while (seatsWaiting_ > 0) PlaceNextSeat(false);
}

// Called at the purchase and again at the end of stopRide. With 5 of 8 aboard and no run, a new
// seat is placed at once and the label reads "Strength 5/9"; with 8 of 8 aboard it waits for the
// unload.
void RideManager::ApplyWaitingSeats() {
    // A full load about to start, a run and an unload keep their seat count:
    // a seat added then would call a visitor to a ride that leaves without it.
    if (seatsWaiting_ <= 0 || rideStart || static_cast<int>(rideUsers.size()) >= currentSeats) return;
    while (seatsWaiting_ > 0) {
        PlaceNextSeat(true);
        // A seat more in the park brings more visitors.
        UserManager::instance()->SeatsAdded(1);
    }
    if (setupRunning_) SetSeatsLabel("Strength ", static_cast<int>(rideUsers.size()));
}

void RideManager::PlaceNextSeat(bool popIn) {
    // Taken before the counter moves on, as it picks both the seat figure and the look of this
    // upgrade. An upgrade without an entry in either list still adds a seat to the count.
    const size_t k = static_cast<size_t>(seatsAdded_);
    ++currentSeats;
    ++seatsAdded_;
    --seatsWaiting_;
    // Added at the end so that riders already aboard keep their index, which stopRide relies on to
    // empty the right seats.
    if (k < upgradeSeats.size() && upgradeSeats[k]) usersInSeat.push_back(upgradeSeats[k]);
    GameObject* look = k < upgradeSeatLooks.size() ? upgradeSeatLooks[k].Get() : nullptr;
    if (!look) return;
    look->SetActive(true);
    if (!popIn) return;
    Transform& t = look->GetTransform();
    const Vector3 target = t.LocalScale();
    t.SetLocalScale(Vector3{0, 0, 0});
    Tween::Scale(t, target, kSeatPopSeconds).SetEase(Ease::OutBack);
}

// ---- levels -----------------------------------------------------------------

int RideManager::LevelCap() const {
    return maxLevel > 0 ? std::min(maxLevel, StoreRanges::kMaxRideLevel) : StoreRanges::kMaxRideLevel;
}

// A stored level above the cap is read as the cap, and the store isn't changed here. Raising
// maxLevel again therefore brings the higher level back.
int RideManager::Level() const {
    return std::clamp(levelStore_.Get(), 1, LevelCap());
}

// Computed from the base fare each time, so rounding doesn't add up over the levels. A fare of 5
// with growth 0.5 gives 8 at level 2 (7.5) and 11 at level 3 (11.25), not the 12 that growing from
// 8 would give. A fare past the limit stays at kMaxAmount.
int64_t RideManager::FareAtLevel(int level) const {
    if (rideFare <= 0 || level <= 1) return rideFare;
    const int64_t fare = Compound(rideFare, 1.0 + static_cast<double>(levelFareGrowth), level - 1);
    return fare < 0 ? kMaxAmount : fare;
}

// The argument is the level the ride has, and the result is the price of the next one: with cost
// 100 and growth 2, level 1 pays 100 and level 3 pays 400. At the cap, or once the price passes
// kMaxAmount, -1 ends the offer, where a fare would stay at the limit.
int64_t RideManager::LevelPrice(int level) const {
    if (levelCost <= 0 || level < 1 || level >= LevelCap()) return -1;
    return Compound(levelCost, levelCostGrowth, level - 1);
}

// Unlike the seat zone, this one needs no manager. Call it after raised_ or the level has changed,
// since the price follows from the stored level.
void RideManager::RefreshLevelZone() {
    GameObject* zone = LevelZone();
    if (!zone) return;
    const int64_t price = NextLevelPrice();
    const bool offered = raised_ && !isOnlyForBuild && price >= 0;
    if (offered) SetText(txtUpdateFareCost.Get(), PriceLabel(price));
    zone->SetActive(offered);
}

// As with the other purchases, true means the fill has started, not that the level is paid for.
// LevelUpPurchase takes the money and raises the level.
bool RideManager::StartLevelUp() {
    if (isLevelling || !raised_ || isOnlyForBuild) return false;
    const int64_t price = NextLevelPrice();
    if (price < 0 || !MoneyManager::instance()->CanBuy(price)) return false;
    engine::Image* img = imgFillUpdateFare.Get();
    if (!img) return false;
    isLevelling = true;
    Ref<RideManager> self(this);
    tweenLevelUp.Start(*img, [self] {
        if (RideManager* s = self.Get()) s->LevelUpPurchase();
    });
    return true;
}

// Leaving the zone ends the visit, and with isLevelling cleared the next visit can buy another
// level.
void RideManager::CancelLevelUp() {
    isLevelling = false;
    if (engine::Image* img = imgFillUpdateFare.Get()) tweenLevelUp.Cancel(*img, {});
}

void RideManager::LevelUpPurchase() {
    const int64_t price = NextLevelPrice();
    // A payment the balance no longer covers leaves the circle full until
    // the keeper leaves, as for every purchase.
    if (price < 0 || !MoneyManager::instance()->Buy(price)) return;
    // The new level is stored before the labels and the zone are refreshed, because they all read
    // it back through Level(). Refreshed earlier, they would show the old fare and the price just
    // paid.
    const int level = Level() + 1;
    levelStore_.Set(level);
    SoundManager::instance()->Upgrade();
    ZentGameEvents::instance()->Haptic(engine::HapticKind::Success);
    ShowFare();
    ShowLevel();
    if (Celebration* party = Celebration::Current()) party->UpgradeBought(GetTransform());
    // The zone stays with the next price (or goes at the last level), and
    // `isLevelling` stays set: the next level takes a new visit.
    if (engine::Image* img = imgFillUpdateFare.Get()) img->SetFillAmount(0.0f);
    RefreshLevelZone();
    ZentGameEvents::instance()->LevelEvent(ZentGameEvents::LevelEvents::RideBuilt,
                                           GameManager::instance()->CurrentLevel(),
                                           "Level_" + std::to_string(level) + "_" + Name());
}

PARK_REGISTER_COMPONENT(RideManager);
