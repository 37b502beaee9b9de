/*
 * Picks one goal for the player, words it and points at it. At intervals, Update collects
 * operation zones, keeps the present goal while it is valid and recent, and otherwise takes the
 * result of Choose and renews the texts. LateUpdate places the marker or the edge arrow on every
 * frame in which shown_ is set. The goal is held in kind_, zone_, operation_ and price_, which
 * Update sets together, so the pointer and the text describe the same zone.
 */
#include "ui/NextGoal.h"

#include <cmath>
#include <limits>

#include "economy/MoneyCollection.h"
#include "economy/MoneyManager.h"
#include "engine/graphics/Camera.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "player/Operation.h"
#include "player/PlayerMovements.h"
#include "player/ZoneTargets.h"
#include "ui/ZoneLook.h"

PARK_REGISTER_COMPONENT(NextGoal);

void NextGoal::RegisterFields(engine::TypeBuilder<NextGoal>& t) {
    PARK_FIELD(t, panel);
    PARK_FIELD(t, line);
    PARK_FIELD(t, edgeArrow);
    PARK_FIELD(t, edgeLabel);
    PARK_FIELD(t, marker);
    PARK_FIELD(t, markerHeight).Range(0.0, 50.0);
    PARK_FIELD(t, edgeInset).Range(0.0, 2000.0);
    PARK_FIELD(t, edgeTopInset).Range(0.0, 2000.0);
    PARK_FIELD(t, edgeLabelOffset).Range(0.0, 2000.0);
    PARK_FIELD(t, fullPile).Range(1, 1000);
    PARK_FIELD(t, keepSeconds).Range(0.0, 60.0);
    PARK_FIELD(t, lockedArea);
    PARK_FIELD(t, lockedBy);
    PARK_FIELD(t, hideWhile);
    PARK_FIELD(t, textBuild);
    PARK_FIELD(t, textHire);
    PARK_FIELD(t, textUpgrade);
    PARK_FIELD(t, textLevel);
    PARK_FIELD(t, textUnlock);
    PARK_FIELD(t, textBuy);
    PARK_FIELD(t, textStart);
    PARK_FIELD(t, textCollect);
    PARK_FIELD(t, textChest);
    PARK_FIELD(t, textSave);
}

namespace {

// Height is ignored, so a zone on a platform counts as near as one on the ground below it.
float FlatDistance(engine::Vector3 a, engine::Vector3 b) {
    return engine::Mathf::Hypot(a.x - b.x, a.z - b.z);
}

// The banknotes on the cash pile a collect zone belongs to, or -1 when it
// holds no money.
int PileNotes(const engine::GameObject& zone) {
    const engine::Transform* parent = zone.GetTransform().Parent();
    const MoneyCollection* pile = parent ? parent->GetGameObject().GetComponent<MoneyCollection>() : nullptr;
    // Written as a negated comparison so that a NaN amount also counts as no money. Money without
    // any stacked notes gives 0, which is still a pile worth collecting.
    if (!pile || !(pile->money > 0.0f)) return -1;
    return static_cast<int>(pile->stackMoneyObj.size());
}

// Replaces the first occurrence only, and leaves the text alone when the key is absent.
void Replace(std::string& text, std::string_view key, std::string_view with) {
    const size_t at = text.find(key);
    if (at != std::string::npos) text.replace(at, key.size(), with);
}

}  // namespace

void NextGoal::Start() {
    zones_.reserve(64);
    // Hides everything until the first Update has chosen a goal.
    Show(false);
}

bool NextGoal::Reachable(const engine::GameObject& zone) const {
    const engine::GameObject* area = lockedArea.Get();
    const UnlockZoneTarget* unlock = lockedBy.Get();
    // A negative offer price means the area is already open, as with UnLockNewPart, which returns
    // -1 once bought. If either reference is missing, no zone is held back. The zone that sells
    // the area must lie outside it, or it could never become a goal.
    if (!area || !unlock || unlock->OfferPrice() < 0) return true;
    return !zone.GetTransform().IsChildOf(area->GetTransform());
}

bool NextGoal::Hidden() const {
    for (const engine::Ref<engine::GameObject>& h : hideWhile)
        if (h && h->ActiveInHierarchy()) return true;
    return false;
}

// Ranks decide first and scores only within a rank, lower being better in both. The order is chest
// (0), affordable purchase (1), full pile (2), waiting ride (3), smaller pile (4), and saving for
// a purchase (5).
NextGoal::Choice NextGoal::Choose() {
    const float balance = MoneyManager::instance()->currentMoney();
    const PlayerMovements* keeper = PlayerMovements::instance();
    const engine::Vector3 at = keeper ? keeper->GetTransform().Position() : engine::Vector3{};
    Choice best;
    // Worse than every rank in use, so the first candidate is taken whatever its score.
    int bestRank = 99;
    float bestScore = 0.0f;
    auto consider = [&](int rank, float score, Kind kind, engine::GameObject& zone, Operation& op) {
        // The comparison is strict, so of two equal candidates the one met first stays.
        if (rank < bestRank || (rank == bestRank && score < bestScore)) {
            best = {kind, &zone, &op};
            bestRank = rank;
            bestScore = score;
        }
    };
    for (const engine::Ref<Operation>& ref : zones_) {
        Operation* op = ref.Get();
        if (!op) continue;
        engine::GameObject& zone = op->GetGameObject();
        if (!zone.ActiveInHierarchy() || !Reachable(zone)) continue;
        const float distance = FlatDistance(at, zone.GetTransform().Position());
        switch (op->type) {
            case OperationType::Chest:
                consider(0, distance, Kind::Chest, zone, *op);
                break;
            case OperationType::RideStart:
                consider(3, distance, Kind::WaitingRide, zone, *op);
                break;
            case OperationType::CollectMoney: {
                const int notes = PileNotes(zone);
                // The count is negated to make the bigger pile win: 40 notes score -40 and beat 25
                // notes at -25.
                if (notes >= fullPile)
                    consider(2, -static_cast<float>(notes), Kind::FullPile, zone, *op);
                else if (notes >= 0)
                    consider(4, -static_cast<float>(notes), Kind::Pile, zone, *op);
                break;
            }
            default: {
                const int64_t price = ZoneOfferPrice(*op);
                // A negative price means the zone has nothing on offer.
                if (price < 0) break;
                // Cheapest first; of two alike, the nearer (a metre is worth
                // far less than a dollar).
                const float score = static_cast<float>(price) + distance * 1e-3f;
                // An example: with a balance of 600, a zone priced 500 at a distance of 20 scores
                // 500.02 in rank 1, while one priced 800 falls to rank 5 however near it is.
                if (balance >= static_cast<float>(price))
                    consider(1, score, Kind::Purchase, zone, *op);
                else
                    consider(5, score, Kind::Saving, zone, *op);
            }
        }
    }
    return best;
}

// Checks only whether the present goal still makes sense, not whether a better one exists. A
// purchase fails as soon as the money no longer covers it.
bool NextGoal::StillHolds() const {
    const Operation* op = operation_.Get();
    const engine::GameObject* zone = zone_.Get();
    if (!op || !zone || !zone->ActiveInHierarchy()) return false;
    switch (kind_) {
        case Kind::Purchase: {
            const int64_t price = ZoneOfferPrice(*op);
            return price >= 0 && MoneyManager::instance()->currentMoney() >= static_cast<float>(price);
        }
        case Kind::Saving:
            // Becoming affordable does not end a saving goal here; it can turn into a purchase
            // when Choose runs after the keep time.
            return ZoneOfferPrice(*op) >= 0;
        case Kind::FullPile:
        case Kind::Pile:
            // Any money left is enough, so a full pile that shrinks below fullPile stays the goal
            // for its keep time.
            return PileNotes(*zone) >= 0;
        default:
            return true;
    }
}

// Reads price_, so Update must store the new price before calling this.
std::string NextGoal::TextOf(Kind kind, const Operation* op) const {
    std::string text;
    switch (kind) {
        case Kind::Chest:
            return textChest;
        case Kind::WaitingRide:
            return textStart;
        case Kind::FullPile:
        case Kind::Pile:
            return textCollect;
        default:
            break;
    }
    if (!op) return text;
    switch (op->type) {
        case OperationType::build:
            text = textBuild;
            break;
        case OperationType::AddManager:
            text = textHire;
            break;
        case OperationType::UpgradeSeats:
            text = textUpgrade;
            break;
        case OperationType::UpgradeLevel:
            text = textLevel;
            break;
        case OperationType::UnLockPart2:
            text = textUnlock;
            break;
        default:
            text = textBuy;
    }
    Replace(text, "{price}", price_);  // as the zone shows it on the ground
    if (kind == Kind::Saving) {
        // The finished purchase text is nested in the saving text: with "Build for {price}", a
        // price of "$500" and "Save up: {goal}", the result is "Save up: Build for $500".
        std::string saving = textSave;
        Replace(saving, "{goal}", text);
        return saving;
    }
    return text;
}

void NextGoal::Update() {
    const double now = GetWorld().GetTime().time;
    // Limits the scan and the choice to one run per kThinkSeconds; the pointer itself still moves
    // every frame.
    if (now < thinkAt_) return;
    thinkAt_ = now + kThinkSeconds;
    // Zones made since the last look (a ride's zones come with it).
    engine::World& world = GetWorld();
    world.ForEachObjectMadeSince(scanned_, [this](engine::GameObject& go) {
        // The name prefix is a cheap test before the component lookup, which makes it a rule: a
        // zone object whose name does not start with "Operation" is never offered as a goal.
        if (go.Name().rfind("Operation", 0) != 0) return;
        if (Operation* op = go.GetComponent<Operation>()) zones_.emplace_back(op);
    });
    // Advanced only after the scan, so the next one starts with objects made later.
    scanned_ = world.ObjectsMade();
    // Drops zones whose objects have been destroyed, so the list does not grow with dead
    // references.
    std::erase_if(zones_, [](const engine::Ref<Operation>& z) { return !z; });

    if (Hidden()) {
        Show(false);
        return;
    }
    const bool holds = kind_ != Kind::None && StillHolds();
    // The keep time stops the goal from jumping between zones of similar score. An invalid goal is
    // replaced at once, however young it is.
    if (holds && now - since_ < keepSeconds) {
        Show(true);
        return;
    }
    const Choice next = Choose();
    // The price the zone shows (a hire's goes up with every hire): the
    // texts are made again only when the goal or its price changed.
    const ZoneLook* look = next.operation ? next.operation->GetComponent<ZoneLook>() : nullptr;
    const engine::TextGraphic* cost = look ? look->cost.Get() : nullptr;
    const std::string& price = cost ? cost->GetText() : empty_;
    if (next.zone != zone_.Get() || next.kind != kind_ || price != price_) {
        // A change of price alone renews the texts but does not restart the keep time, as the goal
        // is still the same.
        if (next.zone != zone_.Get() || next.kind != kind_) since_ = now;
        kind_ = next.kind;
        zone_ = next.zone;
        operation_ = next.operation;
        price_ = price;
        text_ = TextOf(kind_, next.operation);
        if (engine::TextGraphic* t = line.Get()) t->SetText(text_);
        // Only goals that cost money carry a price beside the arrow; an empty label is hidden by
        // PlacePointer.
        const bool priced = kind_ == Kind::Purchase || kind_ == Kind::Saving;
        if (engine::TextGraphic* t = edgeLabel.Get()) t->SetText(priced ? price_ : empty_);
    }
    Show(kind_ != Kind::None);
}

void NextGoal::Show(bool shown) {
    shown_ = shown;
    if (engine::GameObject* p = panel.Get(); p && p->ActiveSelf() != shown) p->SetActive(shown);
    // Only hiding is done here for the arrow, label and marker. Which of them to show depends on
    // where the zone lies, so that is left to PlacePointer.
    if (!shown) {
        if (engine::RectTransform* a = edgeArrow.Get()) a->GetGameObject().SetActive(false);
        if (engine::TextGraphic* l = edgeLabel.Get()) l->GetGameObject().SetActive(false);
        if (engine::Transform* m = marker.Get()) m->GetGameObject().SetActive(false);
    }
}

bool NextGoal::MarkerShown() const {
    const engine::Transform* m = marker.Get();
    // Tests the whole hierarchy, so a marker under an inactive parent counts as not shown.
    return m && m->GetGameObject().ActiveInHierarchy();
}

bool NextGoal::EdgeArrowShown() const {
    const engine::RectTransform* a = edgeArrow.Get();
    return a && a->GetGameObject().ActiveInHierarchy();
}

void NextGoal::LateUpdate() {
    // Without this test, PlacePointer would switch the marker or arrow back on after Show had
    // hidden them.
    if (!shown_) return;
    PlacePointer();
}

// Shows the marker above a zone in view, or else the arrow at the screen's edge, never both. All
// positions are worked out in pixels and divided by the canvas scale at the end.
void NextGoal::PlacePointer() {
    engine::GameObject* zone = zone_.Get();
    engine::Transform* m = marker.Get();
    engine::RectTransform* arrow = edgeArrow.Get();
    engine::TextGraphic* label = edgeLabel.Get();
    // Saving up: the line alone.
    const bool point = zone && kind_ != Kind::Saving;
    const engine::Camera* cam = engine::Camera::Main();
    const engine::Canvas* canvas = arrow ? arrow->RootCanvas() : nullptr;
    // Stays true without a camera, so the marker is shown and the arrow is not.
    bool onScreen = true;
    engine::Vector3 p;
    const float w = static_cast<float>(engine::Screen::Width()),
                h = static_cast<float>(engine::Screen::Height());
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    if (point && cam) {
        const engine::Vector3 place = zone->GetTransform().Position();
        p = cam->WorldToScreenPoint(place);
        const float inset = edgeInset * scale * 0.5f;
        // The view test uses half the arrow's inset: at an inset of 100 and a scale of 2, a zone
        // leaves the view 100 pixels from the edge, while the arrow sits 200 pixels in.
        onScreen = p.z > 0.0f && p.x >= inset && p.x <= w - inset && p.y >= inset && p.y <= h - inset;
    }
    if (m) {
        const bool show = point && onScreen;
        if (m->GetGameObject().ActiveSelf() != show) m->GetGameObject().SetActive(show);
        if (show) m->SetPosition(zone->GetTransform().Position() + engine::Vector3{0.0f, markerHeight, 0.0f});
    }
    const bool edge = point && !onScreen && arrow && canvas;
    if (arrow && arrow->GetGameObject().ActiveSelf() != edge) arrow->GetGameObject().SetActive(edge);
    const bool labelled = edge && label && !label->GetText().empty();
    if (label && label->GetGameObject().ActiveSelf() != labelled) label->GetGameObject().SetActive(labelled);
    if (!edge) return;
    // From the screen's middle towards the zone (away from it when the zone
    // lies behind the camera), to where that line meets the inset edge.
    const float cx = w * 0.5f, cy = h * 0.5f;
    float dx = p.x - cx, dy = p.y - cy;
    // Projection mirrors a point behind the camera through the screen's middle, hence the change
    // of sign.
    if (p.z <= 0.0f) dx = -dx, dy = -dy;
    const float length = engine::Mathf::Hypot(dx, dy);
    // A zone projected onto the very middle gives no direction; pointing down avoids a division by
    // zero.
    if (length < 1e-3f)
        dx = 0.0f, dy = -1.0f;
    else
        dx /= length, dy /= length;
    const float left = edgeInset * scale, right = w - edgeInset * scale;
    const float bottom = edgeInset * scale, top = h - edgeTopInset * scale;
    // The nearest border along the direction wins. On 1920 x 1080 at scale 1, with insets of 100
    // and 200 at the top, direction (0.6, 0.8) meets the right border after 1433 and the top after
    // 425, so t is 425. Near-zero components are skipped because that border is never met.
    float t = std::numeric_limits<float>::max();
    if (dx > 1e-6f) t = std::min(t, (right - cx) / dx);
    if (dx < -1e-6f) t = std::min(t, (left - cx) / dx);
    if (dy > 1e-6f) t = std::min(t, (top - cy) / dy);
    if (dy < -1e-6f) t = std::min(t, (bottom - cy) / dy);
    // Insets larger than half the screen would give a negative distance and put the arrow on the
    // opposite side; it stays in the middle instead.
    t = std::max(t, 0.0f);
    // Back to canvas units, measured from the screen's middle: the example gives (255, 340). The
    // arrow's and label's parents must have their origin there.
    const float ex = (cx + dx * t - w * 0.5f) / scale, ey = (cy + dy * t - h * 0.5f) / scale;
    arrow->GetTransform().SetLocalPosition({ex, ey, 0.0f});
    // Taking off 90 degrees suits an arrow image that points up when unrotated: straight up gives
    // 0, and right gives -90.
    arrow->GetTransform().SetLocalEulerAngles({0.0f, 0.0f, engine::Mathf::Atan2(dy, dx) * 57.29578f - 90.0f});
    // The label sits further in along the same line: with an offset of 50, the example puts it at
    // (225, 300).
    if (labelled)
        label->GetTransform().SetLocalPosition({ex - dx * edgeLabelOffset, ey - dy * edgeLabelOffset, 0.0f});
}
