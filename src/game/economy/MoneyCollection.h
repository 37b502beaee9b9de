#pragma once
// The cash pile beside a ride. Each seated visitor pays the ride's fare in
// and a banknote from the money pool jumps onto a two-column stack; walking
// onto the pile's collect zone credits the whole amount at once and the
// banknotes fly off, first-landed first, to the money icon.
//
// The fares lying on a pile are the player's money: a pile kept under a
// stored key (its ride's, "PileMoney" + ride name) stores its amount with
// every fare paid in, empties it in the same save as the collection's
// credit, and lies there again at the next start, its banknotes stacked as
// they were (one a fare, at most kMaxRestoredNotes).
#include <string>
#include <vector>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Routine.h"
#include "player/ZoneTargets.h"

namespace engine {
class Collider;
class TextGraphic;
class Transform;
}  // namespace engine

class MoneyCollection : public CashPileZoneTarget {
    PARK_COMPONENT(MoneyCollection, CashPileZoneTarget)

public:
    engine::Ref<engine::TextGraphic> txtMoneyText;  // not used by the pile itself
    engine::Ref<engine::GameObject> Vfx;
    engine::Ref<engine::GameObject> Vfx2;
    engine::Ref<engine::GameObject> Vfx3;               // collection effect, shown for 2 s
    engine::Ref<engine::GameObject> txtBg;              // label background, shown while money lies here
    engine::Ref<engine::Collider> moneyCollider;        // collect-zone trigger, on while money lies here
    engine::Ref<engine::Transform> moneyObjSpawnPoint;  // where a banknote starts (on the ride)
    engine::Ref<engine::Transform> moneyObjTargetA;     // base of column 1
    engine::Ref<engine::Transform> moneyObjTargetB;     // base of column 2
    // Banknotes lying on the pile; the last landed is at the back (the top).
    std::vector<engine::Ref<engine::GameObject>> stackMoneyObj;
    float money = 0.0f;    // dollars held
    int moneyObjRows = 0;  // current row (height level)
    int moneyObjCol = 1;   // column of the next banknote: 1 or 2
    static void RegisterFields(engine::TypeBuilder<MoneyCollection>& t);

    void Awake() override;
    // Lays the stored amount on the pile again.
    void Start() override;
    // Keeps the pile's amount under `key` from now on; at start the pile is
    // laid again from it, a banknote for each `fare` dollars. Called by the
    // pile's ride station when it is created.
    void KeepWaitingUnder(std::string key, float fare);
    // Pays `m` dollars in (one fare per seated visitor).
    void AddMoney(float m);
    // Credits the pile to the balance and clears it; nothing when empty.
    void CollectMoney() override;
    // Shows an effect object for 2 s of game time.
    void ShowVfx(engine::GameObject* vf);

    static constexpr float kRowHeight = 0.159f;  // world units per stack row
    static constexpr float kRestingScale = 0.7f;
    static constexpr float kGrowSeconds = 0.25f;
    static constexpr float kMinFlight = 0.5f, kMaxFlight = 0.65f;  // seconds onto the pile
    static constexpr float kJumpPower = 1.0f;                      // world units
    static constexpr float kSpinJitter = 3.0f;                     // degrees either way
    static constexpr float kFlyOutSeconds = 0.37f;                 // the whole pile leaves within this
    static constexpr float kVfxSeconds = 2.0f;
    // Banknotes laid again at most for a stored amount: a stack this tall
    // already reads as "a lot".
    static constexpr int kMaxRestoredNotes = 100;
    // World units from the top of a tall stack up to the middle of its
    // label (the label is about 0.84 tall).
    static constexpr float kLabelOverNotes = 0.7f;

private:
    engine::Routine FlyOut();
    // The stored amount, or 0 (with one warning) when it is no amount the
    // pile could hold.
    float StoredAmount() const;
    // Puts a pool banknote on the next slot of the stack at once.
    void LayBanknote();
    // Adds a banknote to the stack, whose top it now is (world height), on
    // the next slot.
    void OntoStack(engine::GameObject& note, float top);
    // Raises the label over a stack reaching `stackTop` (world height).
    void LiftLabelOver(float stackTop);
    std::string key_;  // empty: nothing stored
    float fare_ = 0.0f;
    engine::Vector3 labelRest_;  // the label's own place (local), read at the first note
    // Reused by the fly-out so that collecting allocates nothing once warm.
    std::vector<engine::Ref<engine::GameObject>> flyOut_;
};
