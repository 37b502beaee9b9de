#pragma once
// One goal at a time: the next thing worth doing in the park, shown as a
// short line at the top of the screen ("Hire a manager: $15K") and a pointer
// to its zone, an arrow floating over the zone while it is on the screen and
// an arrow at the screen's edge, turned towards it, while it is not.
//
// The goal, looked for again every kThinkSeconds, is the first of:
//   1. a chest lying in the park;
//   2. the cheapest purchase the balance pays (any zone with a price: a ride,
//      a seat, a manager, the second area), the nearer of two alike;
//   3. the fullest cash pile holding fullPile banknotes or more;
//   4. a full ride waiting for its keeper (its start zone shows);
//   5. the fullest cash pile holding any money;
//   6. otherwise the cheapest purchase there is, as a line only ("Next: ...",
//      no pointer: the player saves up for it).
// Zones under lockedArea count only once lockedBy has nothing left to sell
// (the second area's rides stand behind its wall until it opens). A goal on
// show stays at least keepSeconds while it still holds, so the pointer does
// not flit between two alike. Nothing shows while one of hideWhile is active
// (the tutorial, a panel over the park, the keeper riding).
#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Math.h"
#include "player/OperationType.h"

namespace engine {
class RectTransform;
class TextGraphic;
class Transform;
}  // namespace engine
class Operation;
class UnlockZoneTarget;

class NextGoal : public engine::Behaviour {
    PARK_COMPONENT(NextGoal, engine::Behaviour)

public:
    // The line: its panel (shown while there is a goal) and its text.
    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::TextGraphic> line;
    // The arrow at the screen's edge (a widget of a screen-space canvas,
    // anchored at its middle, pointing up at rest) and the word beside it.
    engine::Ref<engine::RectTransform> edgeArrow;
    engine::Ref<engine::TextGraphic> edgeLabel;
    // The arrow over the zone, in the world.
    engine::Ref<engine::Transform> marker;
    float markerHeight = 2.6f;  // world units over the zone
    // Canvas units the edge arrow keeps from the screen's sides and foot,
    // and from its top (under the balance and the line).
    float edgeInset = 110.0f;
    float edgeTopInset = 620.0f;
    // Canvas units from the arrow to the middle of its word, towards the
    // screen's middle.
    float edgeLabelOffset = 120.0f;
    int fullPile = 6;          // banknotes that make a pile full
    float keepSeconds = 1.5f;  // game time
    engine::Ref<engine::GameObject> lockedArea;
    engine::Ref<UnlockZoneTarget> lockedBy;
    std::vector<engine::Ref<engine::GameObject>> hideWhile;
    // The lines, "{price}" standing for the zone's price as the zone shows
    // it; textSave wraps the line of the purchase saved up for ("{goal}").
    std::string textBuild = "Build a ride: {price}";
    std::string textHire = "Hire a manager: {price}";
    std::string textUpgrade = "Add a seat: {price}";
    std::string textLevel = "Raise a ride: {price}";
    std::string textUnlock = "Open the new area: {price}";
    std::string textBuy = "Buy: {price}";
    std::string textStart = "Start the ride!";
    std::string textCollect = "Collect your cash";
    std::string textChest = "Open the chest";
    std::string textSave = "Next: {goal}";
    static void RegisterFields(engine::TypeBuilder<NextGoal>& t);

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    enum class Kind { None, Chest, Purchase, FullPile, WaitingRide, Pile, Saving };
    // The goal on show (None while hidden or with nothing to do).
    Kind CurrentKind() const { return shown_ ? kind_ : Kind::None; }
    // Its zone (null for none); the line (empty while hidden).
    const engine::GameObject* GoalZone() const { return shown_ ? zone_.Get() : nullptr; }
    const std::string& Line() const { return shown_ ? text_ : empty_; }
    // Where the pointer is: over the zone, at the screen's edge, or neither.
    bool MarkerShown() const;
    bool EdgeArrowShown() const;

    static constexpr double kThinkSeconds = 0.25;

private:
    struct Choice {
        Kind kind = Kind::None;
        engine::GameObject* zone = nullptr;
        Operation* operation = nullptr;
    };
    Choice Choose();
    bool StillHolds() const;
    bool Reachable(const engine::GameObject& zone) const;
    bool Hidden() const;
    std::string TextOf(Kind kind, const Operation* op) const;
    void Show(bool shown);
    void PlacePointer();

    std::vector<engine::Ref<Operation>> zones_;
    uint64_t scanned_ = 0;
    Kind kind_ = Kind::None;
    engine::Ref<engine::GameObject> zone_;
    engine::Ref<Operation> operation_;
    std::string text_, price_;
    std::string empty_;
    double thinkAt_ = 0.0, since_ = 0.0;
    bool shown_ = false;
};
