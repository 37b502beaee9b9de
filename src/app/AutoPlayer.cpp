#include "app/AutoPlayer.h"

#include "engine/runtime/Screen.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "economy/MoneyCollection.h"
#include "engine/graphics/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "nav/NavMesh.h"
#include "nav/NavigationSystem.h"
#include "player/Operation.h"
#include "runtime/ComponentRegistry.h"
#include "ui/UiManager.h"

using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

namespace {

// Where a display field was found on the display manager's type: the
// player glances at the display every frame, and the name is looked up once.
struct HudSlot {
    const engine::ComponentType* type = nullptr;
    const engine::FieldInfo* field = nullptr;
};

// A widget of the display, found by the name the scene gives it on the
// display manager.
template <class M>
const M* HudField(const engine::Component& c, std::string_view name, HudSlot& slot) {
    // The slot remembers the type it was filled for, so the name is searched again only when a
    // component of another type comes in. A failed search is remembered too, as a null field.
    if (slot.type != &c.Type()) {
        slot.type = &c.Type();
        slot.field = c.Type().FindField(name);
    }
    const engine::FieldInfo* f = slot.field;
    // The ops table stands for the field's type. Without this comparison the cast below could read
    // a field as something it is not; a mismatch counts as no widget.
    if (!f || f->ops != &engine::detail::OpsFor<M>()) return nullptr;
    return static_cast<const M*>(f->Address(&c));
}

// One slot per field name. A slot compares only the component type, not the name, so using one
// slot for two names would return the first field for both.
HudSlot gBalanceText, gNeedle, gBonusZones, gBonusMin, gBonusMax;

// Height is left out, so a zone lying lower or higher than the keeper's origin can still be
// reached.
float FlatDistance(Vector3 a, Vector3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Rounds to the nearest thousandth: 0.12345 becomes 123.45 steps, then 123, then 0.123. Values
// that agree after rounding compare equal in SetStick.
float Quantise(float v) {
    const double k = std::round(static_cast<double>(v) * AutoPlayer::kStickSteps);
    return static_cast<float>(k / AutoPlayer::kStickSteps);
}

// A zone not seen yet is looked at before the cash piles with only a
// banknote or two are collected.
constexpr int kLookRule = 6;
// Spare money is spent before a full ride waiting for the keeper is started.
constexpr double kSpareRule = 1.5;

// Purchases of equal price: rides first, then managers, then the park.
int PurchaseRank(OperationType t) {
    // Decide uses the rank twice: scaled down to a last tie-break between priced purchases, and as
    // the whole score for zones whose price can't be read.
    switch (t) {
        case OperationType::build:
            return 0;
        case OperationType::AddManager:
            return 1;
        default:
            return 2;
    }
}

bool IsPurchase(OperationType t) {
    return t == OperationType::build || t == OperationType::AddManager || t == OperationType::UnLockPart2 ||
           t == OperationType::UpgradeSeats || t == OperationType::UpgradeLevel;
}

// The share of the fare of "+15% FARE" (0.15), or none.
std::optional<double> FareShareOf(std::string_view text) {
    if (text.empty() || text.front() != '+') return std::nullopt;
    const size_t percent = text.find("% FARE");
    if (percent == std::string_view::npos || percent < 2) return std::nullopt;
    const std::string number(text.substr(1, percent - 1));
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (!end || *end != '\0' || !(value >= 0.0)) return std::nullopt;
    return value / 100.0;
}

// A live button a tap can press, on a live screen-space canvas.
bool OnScreen(const engine::Button& b) {
    // A button that passes has a RectTransform, which ScreenPrompt and Poll rely on when they use
    // its rectangle without a null check.
    if (!b.IsLive() || !b.interactable) return false;
    const auto* rt = b.GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = rt ? rt->RootCanvas() : nullptr;
    return canvas && canvas->IsLive() && canvas->renderMode == engine::CanvasRenderMode::ScreenSpace;
}

const GameObject* ParentOf(const GameObject& go) {
    const engine::Transform* parent = go.GetTransform().Parent();
    return parent ? &parent->GetGameObject() : nullptr;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr stops at the end of the text, so a text shorter than the prefix compares unequal
    // instead of reading past its end.
    return text.substr(0, prefix.size()) == prefix;
}

// The seat count of "Strength 2/6" or "Seats 3/6": the number after the slash.
int SeatsOf(std::string_view text) {
    // "Strength 2/6" gives 6, the total and not the 2 before the slash. Text without a slash, or
    // with no digit right after it, gives 0, which makes the ride's load 0 as well.
    const size_t slash = text.find('/');
    if (slash == std::string_view::npos) return 0;
    int n = 0;
    for (size_t i = slash + 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = n * 10 + (text[i] - '0');
    return n;
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The cast to unsigned char is needed because tolower is undefined for negative char values,
    // which bytes outside ASCII can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

AutoPlayer::AutoPlayer() {
    // Room for a usual scene up front, so that the lists seldom allocate during play. These are
    // not limits; the vectors still grow.
    zones_.reserve(64);
    rides_.reserve(32);
    bought_.reserve(32);
    textScratch_.reserve(16);
    imageScratch_.reserve(16);
    path_.reserve(32);
}

AutoPlayer::~AutoPlayer() = default;

std::optional<double> AutoPlayer::ParseAmount(std::string_view text) {
    // The dollar sign must be the very first character, so callers strip any words in front;
    // ReadStation does so for "Fare $25".
    if (text.empty() || text.front() != '$') return std::nullopt;
    text.remove_prefix(1);
    std::string number;
    size_t i = 0;
    // Commas are dropped as thousands separators, so "$1,250" is collected as "1250". The scan
    // stops at the first other character, where a suffix may stand.
    while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.' || text[i] == ',')) {
        if (text[i] != ',') number += text[i];
        ++i;
    }
    if (number.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(number.c_str(), &end);
    // The number must be used up whole. "$1.2.3" stops strtod at the second dot and "$." converts
    // nothing, so neither is an amount.
    if (!end || *end != '\0') return std::nullopt;
    // The suffix is the one character right after the number: "$1.5K" gives 1.5 and then 1500.
    // Whatever follows it is ignored, and any other character leaves the value unscaled.
    if (i < text.size() && (text[i] == 'K' || text[i] == 'k')) value *= 1e3;
    if (i < text.size() && (text[i] == 'M' || text[i] == 'm')) value *= 1e6;
    return value;
}

GameObject* AutoPlayer::Keeper(engine::World& world) {
    // The reference is kept until its object is gone; only then is the tag searched again. With
    // several tagged objects the first one found is used, and with none the result is null.
    if (GameObject* k = keeper_.Get()) return k;
    std::vector<GameObject*> players = world.FindGameObjectsWithTag("Player");
    keeper_ = players.empty() ? nullptr : players.front();
    return keeper_.Get();
}

void AutoPlayer::FindHud(engine::World& world) {
    // Tried again on each Poll until the manager is found, and once more after it is gone.
    // Balance, PriceOf and SpeedBarShown cope with a null until then.
    if (!hud_) hud_ = world.FindObjectOfType<UiManager>(true);
}

// Empty when the manager, its label or a readable amount is missing. Callers must keep that apart
// from a balance of zero: Decide makes no priced purchase without a balance.
std::optional<double> AutoPlayer::Balance() const {
    const UiManager* hud = hud_.Get();
    if (!hud) return std::nullopt;
    const auto* text = HudField<engine::Ref<engine::TextGraphic>>(*hud, "txtTotMoney", gBalanceText);
    if (!text || !text->Get()) return std::nullopt;
    return ParseAmount(engine::RichTextPlain(text->Get()->GetText()));
}

// True only if both the manager and the needle exist. Ride uses them unchecked, so it may be
// called only in a frame where this returned true.
bool AutoPlayer::SpeedBarShown() const {
    const UiManager* hud = hud_.Get();
    if (!hud) return false;
    const auto* needle = HudField<engine::Ref<engine::Image>>(*hud, "barArrow2", gNeedle);
    return needle && needle->Get() && needle->Get()->GetGameObject().ActiveInHierarchy();
}

void AutoPlayer::Rescan(engine::World& world) {
    // Object counts belong to one world. A new world starts again from zero, so that its existing
    // objects are looked at as well.
    if (scannedWorld_ != &world) {
        scannedWorld_ = &world;
        scannedObjects_ = 0;
    }
    const uint64_t since = scannedObjects_;
    // The count is taken before the walk over the new objects, so objects made later fall into the
    // next rescan.
    scannedObjects_ = world.ObjectsMade();
    world.ForEachObjectMadeSince(since, [this](GameObject& go) {
        // rfind starting at position 0 tests just the beginning of the name and does not search
        // the rest of it.
        if (go.Name().rfind("Operation", 0) != 0) return;
        Operation* op = go.GetComponent<Operation>();
        if (!op) return;
        // A zone already listed keeps its entry, and with it what was learned: seen, refused and
        // unreachableOnBake.
        for (const Zone& z : zones_)
            if (z.object.Get() == &go) return;
        Zone z;
        z.object = &go;
        z.operation = op;
        zones_.push_back(std::move(z));
    });
    // Zones that are gone for good leave the list.
    zones_.erase(std::remove_if(zones_.begin(), zones_.end(), [](const Zone& z) { return !z.object; }),
                 zones_.end());
}

void AutoPlayer::LookAtScreen(engine::World& world) {
    (void)world;
    const engine::Camera* cam = engine::Camera::Main();
    const float w = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(engine::Screen::Height());
    for (Zone& z : zones_) {
        // Seen is kept for good, so a zone that leaves the view later still counts. Hidden zones
        // are passed over and wait until they are shown.
        if (z.seen) continue;
        GameObject* go = z.object.Get();
        if (!go || !go->ActiveInHierarchy()) continue;
        if (!cam) {  // nothing draws the park: the player knows it by heart
            z.seen = true;
            continue;
        }
        Vector3 p = cam->WorldToScreenPoint(go->GetTransform().Position());
        // The depth test comes first because a point behind the camera can still project to
        // coordinates inside the screen.
        z.seen = p.z > 0.0f && p.x >= 0.0f && p.x <= w && p.y >= 0.0f && p.y <= h;
    }
}

std::optional<double> AutoPlayer::PriceOf(const GameObject& zone) {
    // The price label stands on the zone or, failing that, beside it under
    // the same parent (the nearest there).
    const engine::TextGraphic* balance = nullptr;
    // The balance text is an amount too, so it has to be known here to be left out below, or it
    // could be taken for a price.
    if (const UiManager* hud = hud_.Get())
        if (const auto* t = HudField<engine::Ref<engine::TextGraphic>>(*hud, "txtTotMoney", gBalanceText))
            balance = t->Get();
    textScratch_.clear();
    zone.GetComponentsInChildren<engine::TextGraphic>(textScratch_);
    // Only a text that reads as an amount counts as a label on the zone. A zone that carries
    // nothing but words still falls back to its parent's texts.
    const bool onZone =
        std::any_of(textScratch_.begin(), textScratch_.end(), [](const engine::TextGraphic* t) {
            return ParseAmount(engine::RichTextPlain(t->GetText())).has_value();
        });
    const engine::Transform* parent = zone.GetTransform().Parent();
    if (!onZone && parent) {
        textScratch_.clear();
        parent->GetGameObject().GetComponentsInChildren<engine::TextGraphic>(textScratch_);
    }
    std::optional<double> best;
    float bestDistance = 0.0f;
    const Vector3 at = zone.GetTransform().Position();
    // The amount nearest to the zone wins, measured in all three axes. With labels of $500 at
    // distance 1 and $200 at distance 3 the result is 500; at equal distance the first one found
    // stays.
    for (const engine::TextGraphic* t : textScratch_) {
        if (t == balance) continue;
        std::optional<double> amount = ParseAmount(engine::RichTextPlain(t->GetText()));
        if (!amount) continue;
        float d = (t->GetTransform().Position() - at).Magnitude();
        if (!best || d < bestDistance) {
            best = amount;
            bestDistance = d;
        }
    }
    return best;
}

// Adds up the fill of the images under the zone's parent, without knowing which one is the circle.
// The sum means nothing by itself: Stand looks only for a rise over the value Walk took on
// arrival.
float AutoPlayer::FillOf(const GameObject& zone) {
    const engine::Transform* parent = zone.GetTransform().Parent();
    const GameObject& around = parent ? parent->GetGameObject() : zone;
    imageScratch_.clear();
    around.GetComponentsInChildren<engine::Image>(imageScratch_);
    float sum = 0.0f;
    for (const engine::Image* i : imageScratch_) sum += i->FillAmount();
    return sum;
}

// The pile component sits on the zone's parent. Without a parent or a pile the count is 0, and
// Decide then passes the zone over.
int AutoPlayer::BanknotesAt(const GameObject& zone) const {
    const engine::Transform* parent = zone.GetTransform().Parent();
    if (!parent) return 0;
    const auto* pile = parent->GetGameObject().GetComponent<MoneyCollection>();
    return pile ? static_cast<int>(pile->stackMoneyObj.size()) : 0;
}

AutoPlayer::StationView AutoPlayer::ReadStation(const GameObject& station) {
    StationView view;
    textScratch_.clear();
    station.GetComponentsInChildren<engine::TextGraphic>(textScratch_);
    for (const engine::TextGraphic* t : textScratch_) {
        const std::string text = engine::RichTextPlain(t->GetText());
        if (StartsWith(text, "Fare $")) {
            view.shown = true;
            // Cuts off the five characters of "Fare " so that "$25" is left for ParseAmount. An
            // unreadable fare becomes 0, which keeps the ride out of the earnings estimates.
            view.fare = ParseAmount(std::string_view(text).substr(5)).value_or(0.0);
        } else if (StartsWith(text, "Strength ") || StartsWith(text, "Seats ")) {
            view.seats = SeatsOf(text);
        } else if (text == "MANAGER") {
            view.managed = true;
        }
    }
    return view;
}

// Rebuilds the ride list and its two totals from nothing. The entries hold plain station pointers,
// so they are good only for the decision that has just read them; Decide calls this before it
// prices anything.
void AutoPlayer::ReadRides() {
    // Every ride is found through its cash pile's zone: the pile stands
    // beside its ride.
    rides_.clear();
    keeperRides_ = 0;
    bestUnmanagedLoad_ = 0.0;
    for (const Zone& z : zones_) {
        const GameObject* go = z.object.Get();
        if (!go || !z.operation || z.operation->type != OperationType::CollectMoney) continue;
        // The zone's parent is the pile and the pile's parent is the station. A zone without both
        // is skipped, so no entry has a null station.
        const GameObject* pile = ParentOf(*go);
        const GameObject* station = pile ? ParentOf(*pile) : nullptr;
        if (!station) continue;
        RideView r{station, ReadStation(*station)};
        rides_.push_back(r);
        // Those still started by the keeper share the keeper.
        if (r.view.shown && r.view.fare > 0.0 && !r.view.managed) {
            ++keeperRides_;
            // Load is the takings of one full cycle: a fare of 25 with 6 seats gives 150.
            // AddManager is judged by the largest such load.
            bestUnmanagedLoad_ = std::max(bestUnmanagedLoad_, r.view.fare * r.view.seats);
        }
    }
}

// The pointer leads into rides_ and is valid until the next ReadRides. A null station finds
// nothing, so callers may pass the result of ParentOf directly.
const AutoPlayer::StationView* AutoPlayer::ViewOf(const GameObject* station) const {
    for (const RideView& r : rides_)
        if (r.station == station) return &r.view;
    return nullptr;
}

double AutoPlayer::PaybackSeconds(const GameObject& zone, OperationType type, double price) {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    switch (type) {
        case OperationType::AddManager: {
            const double gain = bestUnmanagedLoad_ / kManagedCycleSeconds;
            return gain > 0.0 ? price / gain : kNever;
        }
        case OperationType::UpgradeSeats: {
            const StationView* v = ViewOf(ParentOf(zone));
            const double gain = v ? v->fare / kManagedCycleSeconds : 0.0;
            return gain > 0.0 ? price / gain : kNever;
        }
        case OperationType::UpgradeLevel: {
            // The zone's sign says what share of the fare a level adds; a
            // ride the keeper starts shares the keeper with the others.
            const StationView* v = ViewOf(ParentOf(zone));
            const double share = LevelShareOf(zone);
            if (!v || !v->shown || share <= 0.0) return kNever;
            const double cycle =
                v->managed ? kManagedCycleSeconds : kKeeperCycleSeconds * std::max(1, keeperRides_);
            const double gain = v->fare * share * v->seats / cycle;
            return gain > 0.0 ? price / gain : kNever;
        }
        case OperationType::build:
        case OperationType::UnLockPart2: {
            // Earnings per dollar of price of the rides bought so far (those
            // that carry visitors for a fare).
            double perDollar = 0.0;
            int known = 0;
            for (const Bought& b : bought_) {
                const StationView* v = ViewOf(b.station.Get());
                if (!v || b.price <= 0.0 || !v->shown || v->fare <= 0.0) continue;
                perDollar += v->fare * v->seats / b.price;
                ++known;
            }
            if (known == 0) return kFirstBuildPayback;
            perDollar /= known;
            // A new ride waits for the keeper like every other ride without a manager.
            const double gain = price * perDollar / kKeeperCycleSeconds / (1 + keeperRides_);
            return gain > 0.0 ? price / gain : kNever;
        }
        default:
            return kNever;
    }
}

double AutoPlayer::LevelShareOf(const GameObject& zone) {
    textScratch_.clear();
    zone.GetComponentsInChildren<engine::TextGraphic>(textScratch_);
    for (const engine::TextGraphic* t : textScratch_)
        if (std::optional<double> share = FareShareOf(engine::RichTextPlain(t->GetText()))) return *share;
    return 0.0;
}

void AutoPlayer::TrackIncome(double now) {
    // One look a second is enough, and it saves parsing the text each frame.
    if (now < nextIncomeLook_) return;
    nextIncomeLook_ = now + 1.0;
    const std::optional<double> balance = Balance();
    if (!balance) return;
    // Only rises are added, so spending does not count as negative income. Readings of 1000, 1200,
    // 700 and 750 add 200 and 50.
    if (lastBalance_ && *balance > *lastBalance_) incomeGained_ += *balance - *lastBalance_;
    lastBalance_ = balance;
    if (now - incomeFrom_ >= kIncomeSeconds) {
        // Divided by the time really passed, which can run a little over kIncomeSeconds. After a
        // first rate of 10, a rate of 20 gives 15.
        const double rate = incomeGained_ / (now - incomeFrom_);
        // The first minute sets it; later ones blend in.
        income_ = incomeFrom_ <= 0.0 && income_ <= 0.0 ? rate : 0.5 * income_ + 0.5 * rate;
        incomeGained_ = 0.0;
        incomeFrom_ = now;
    }
}

void AutoPlayer::ScanButtons(engine::World& world) {
    if (world.GetTime().time < nextButtonScan_) return;
    const std::vector<engine::Button*>& buttons = sceneButtons_.Of(world);
    // Copied into references, so a button destroyed before the next scan reads as null instead of
    // leaving a stale pointer.
    buttons_.assign(buttons.begin(), buttons.end());
    nextButtonScan_ = world.GetTime().time + kButtonScanSeconds;
}

const engine::Button* AutoPlayer::CollectButton() {
    for (const engine::Ref<engine::Button>& ref : buttons_) {
        const engine::Button* b = ref.Get();
        if (!b || !OnScreen(*b)) continue;
        textScratch_.clear();
        b->GetGameObject().GetComponentsInChildren<engine::TextGraphic>(textScratch_);
        // The whole label has to match, in any case: "Collect" does, "Collect all" does not.
        for (const engine::TextGraphic* t : textScratch_)
            if (SameLetters(engine::RichTextPlain(t->GetText()), "COLLECT")) return b;
    }
    return nullptr;
}

const engine::Button* AutoPlayer::ScreenPrompt() {
    const float screenArea =
        static_cast<float>(engine::Screen::Width()) * static_cast<float>(engine::Screen::Height());
    for (const engine::Ref<engine::Button>& ref : buttons_) {
        const engine::Button* b = ref.Get();
        if (!b || !OnScreen(*b)) continue;
        engine::Rect r = b->GetComponent<engine::RectTransform>()->ScreenRect();
        // On a screen of 1000 by 500 a button needs an area of at least 400000. Ordinary buttons
        // stay below that.
        if (r.width * r.height >= 0.8f * screenArea) return b;
    }
    return nullptr;
}

void AutoPlayer::SetStick(Vector2 value) {
    // Rounded before the comparison, so a change too small to alter the sent value adds no input
    // event. stick_ then holds exactly what was sent, and Poll measures the keeper's stride by it.
    value = {Quantise(value.x), Quantise(value.y)};
    if (value.x == stick_.x && value.y == stick_.y) return;
    stick_ = value;
    input_.AtFrame(0, engine::ScriptedInput::Stick(value.x, value.y));
}

void AutoPlayer::SetHold(bool hold) {
    // Only a change is sent, so Ride can call this every frame.
    if (hold == hold_) return;
    hold_ = hold;
    input_.AtFrame(0, hold ? engine::ScriptedInput::Hold() : engine::ScriptedInput::Release());
}

// targetIndex_ is just a first guess, since erasing zones shifts the entries behind them; the
// object itself decides. Needs a target that still exists, because an empty reference would equal
// an entry whose object is gone.
AutoPlayer::Zone* AutoPlayer::TargetZone() {
    // The list may have been rescanned since the walk began.
    if (targetIndex_ < zones_.size() && zones_[targetIndex_].object.Get() == target_.Get())
        return &zones_[targetIndex_];
    for (size_t i = 0; i < zones_.size(); ++i)
        if (zones_[i].object.Get() == target_.Get()) {
            targetIndex_ = i;
            return &zones_[i];
        }
    return nullptr;
}

void AutoPlayer::FinishZone(bool refused) {
    Zone* zone = target_ ? TargetZone() : nullptr;
    if (zone && refused) {
        zone->refused = true;
        const UiManager* hud = hud_.Get();
        const auto* t =
            hud ? HudField<engine::Ref<engine::TextGraphic>>(*hud, "txtTotMoney", gBalanceText) : nullptr;
        zone->refusedAt = t && t->Get() ? t->Get()->GetText() : std::string();
    }
    if (!refused && activity_ == Activity::Standing) {
        ++zonesVisited_;
        // A zone that stays after its purchase sells again only to a keeper
        // who steps off and on.
        if (zone && IsPurchase(targetType_)) steppedOn_ = zone->object;
        // A ride bought: what it earns tells what the next one may.
        if (targetType_ == OperationType::build && targetStation_)
            bought_.push_back({targetStation_, targetPrice_});
    }
    target_ = nullptr;
    activity_ = Activity::Waiting;
    nextThink_ = 0.0;
    SetStick({});
}

bool AutoPlayer::StartWalk(engine::World& world, Zone& zone) {
    GameObject* keeper = Keeper(world);
    GameObject* go = zone.object.Get();
    if (!keeper || !go) return true;
    const Vector3 from = keeper->GetTransform().Position();
    const Vector3 to = go->GetTransform().Position();
    path_.clear();
    corner_ = 0;
    const engine::NavigationSystem* nav = world.GetSystem<engine::NavigationSystem>();
    if (const engine::NavMesh* mesh = nav ? nav->Mesh() : nullptr) {
        engine::NavPath p = mesh->FindPath(from, to);
        if (p.status == engine::NavPathStatus::Partial) {
            zone.unreachableOnBake = nav->SceneBakeCount();
            return false;
        }
        if (p.status != engine::NavPathStatus::Invalid && p.corners.size() > 1)
            path_.assign(p.corners.begin() + 1, p.corners.end() - 1);
    }
    target_ = go;
    if (const engine::Transform* parent = go->GetTransform().Parent())
        targetStation_ = &parent->GetGameObject();
    else
        targetStation_ = nullptr;
    targetType_ = zone.operation->type;
    targetIndex_ = static_cast<size_t>(&zone - zones_.data());
    activity_ = Activity::Walking;
    // Still standing in the zone bought from: off it first, away from its
    // station (towards the open ground in front), and back on.
    steppingOff_ = steppedOn_.Get() == go && FlatDistance(from, to) < kStepOffDistance;
    if (steppingOff_) {
        const engine::Transform* station = go->GetTransform().Parent();
        Vector3 away = station ? to - station->Position() : Vector3{0, 0, -1};
        away.y = 0;
        const float length = away.Magnitude();
        away = length > 1e-3f ? away / length : Vector3{0, 0, -1};
        path_.assign(1, to + away * kStepOffDistance);
        corner_ = 0;
    }
    path_.push_back(to);  // the last leg goes to the zone's centre itself
    phaseStart_ = Moment::Now(world.GetTime());
    stuckCheck_ = phaseStart_.After(kStuckSeconds);
    stuckDistance_ = FlatDistance(from, to);
    return true;
}

void AutoPlayer::Walk(engine::World& world) {
    GameObject* keeper = Keeper(world);
    GameObject* go = target_.Get();
    if (!keeper || !go || !go->ActiveInHierarchy()) {
        FinishZone(false);
        return;
    }
    const Zone* zoneEntry = TargetZone();
    if (exploring_ && (!zoneEntry || zoneEntry->seen)) {  // it came into view: think again
        target_ = nullptr;
        activity_ = Activity::Waiting;
        nextThink_ = 0.0;
        SetStick({});
        return;
    }
    const Vector3 at = keeper->GetTransform().Position();
    const Vector3 zone = go->GetTransform().Position();
    path_.back() = zone;
    while (corner_ + 1 < path_.size() && FlatDistance(at, path_[corner_]) <= kCornerDistance) ++corner_;
    const float toZone = FlatDistance(at, zone);
    if (steppingOff_) {
        // Walking away from the zone is no lack of progress towards it; the
        // point off it is to be reached within kStuckSeconds.
        if (corner_ > 0) {
            steppingOff_ = false;
            stuckCheck_ = Moment::Now(world.GetTime()).After(kStuckSeconds);
            stuckDistance_ = toZone;
        } else if (stuckCheck_.Passed(world.GetTime())) {
            ++walksGivenUp_;
            FinishZone(true);
            return;
        }
    }
    if (!steppingOff_ && toZone <= kArriveDistance) {
        SetStick({});
        activity_ = Activity::Standing;
        phaseStart_ = Moment::Now(world.GetTime());
        phaseFrame_ = world.GetTime().frameCount;
        fillAtArrival_ = FillOf(*go);
        fillStarted_ = false;
        return;
    }
    // A keeper who does not move at all under the stick is held (the first
    // tutorial, the overview): the zone is not to blame, so the walk waits,
    // for a while (one pressed flat against a wall might not move either).
    if (keeperHeld_ && !phaseStart_.After(kMaxHeldSeconds).Passed(world.GetTime())) {
        stuckDistance_ = toZone;
        stuckCheck_ = Moment::Now(world.GetTime()).After(kStuckSeconds);
    }
    if (!steppingOff_ && stuckCheck_.Passed(world.GetTime())) {
        if (stuckDistance_ - toZone < kStuckProgress) {
            ++walksGivenUp_;
            FinishZone(true);
            return;
        }
        stuckDistance_ = toZone;
        stuckCheck_ = Moment::Now(world.GetTime()).After(kStuckSeconds);
    }
    const Vector3 aim = path_[corner_];
    const float dx = aim.x - at.x, dz = aim.z - at.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < 1e-4f) return;
    float magnitude = 1.0f;
    if (corner_ + 1 == path_.size()) {
        const float ease = std::max(kEaseDistance, 2.0f * fullStickStep_);
        magnitude = std::clamp(d / ease, kMinStick, 1.0f);
    }
    const Vector2 aimStick{dx / d * magnitude, dz / d * magnitude};
    // A player's thumb holds its line: the stick is moved again only once
    // the way ahead turns by more than a few degrees or the pace changes
    // noticeably, not at every frame's drift.
    const float held = stick_.Magnitude();
    if (held > 0.0f) {
        const float cosTurn = (aimStick.x * stick_.x + aimStick.y * stick_.y) / (magnitude * held);
        if (cosTurn >= kSteerHoldCos && std::fabs(magnitude - held) < kSteerHoldPace) return;
    }
    SetStick(aimStick);
}

void AutoPlayer::Stand(engine::World& world) {
    GameObject* go = target_.Get();
    // Seconds of game time in the zone (its circle fills on that clock), but
    // nothing before kMinStandFrames frames: at a high time scale one frame
    // outlasts a wait, and the zone needs a frame or two to see the keeper.
    const engine::Time& time = world.GetTime();
    const double stood =
        time.frameCount - phaseFrame_ >= kMinStandFrames ? time.time - phaseStart_.game : 0.0;
    if (!go || !go->ActiveInHierarchy()) {  // the zone did its work and went away
        FinishZone(false);
        return;
    }
    if (targetType_ == OperationType::CollectMoney || targetType_ == OperationType::Chest) {
        if (stood >= kCollectSeconds) FinishZone(false);
        return;
    }
    if (IsPurchase(targetType_)) {
        const float fill = FillOf(*go);
        // A zone that stays after its purchase (a seat, a level) shows it
        // done by emptying its circle at once; the next purchase there takes
        // a new visit (the keeper steps off first, see StartWalk).
        if (fillStarted_ && fill <= fillAtArrival_ + 1e-3f) {
            FinishZone(false);
            return;
        }
        if (fill > fillAtArrival_ + 1e-3f) fillStarted_ = true;
        if (!fillStarted_ && stood >= kRefuseSeconds) {
            FinishZone(true);
            return;
        }
    }
    if (stood >= kMaxStandSeconds) FinishZone(true);
}

void AutoPlayer::Ride() {
    const UiManager* hud = hud_.Get();
    const auto* needle = HudField<engine::Ref<engine::Image>>(*hud, "barArrow2", gNeedle);
    const auto* zones = HudField<std::vector<engine::Ref<engine::Image>>>(*hud, "barBonuses", gBonusZones);
    const auto* mins = HudField<std::vector<float>>(*hud, "barBonusMin", gBonusMin);
    const auto* maxs = HudField<std::vector<float>>(*hud, "barBonusMax", gBonusMax);
    // The needle's reading in bar units: 0 degrees at rest is -360, full
    // speed is -469.
    float a = needle->Get()->GetTransform().LocalEulerAngles().z;
    // Angles above 180 are turned negative: 251 becomes -109 and then reads -469, while 0 reads
    // -360.
    if (a > 180.0f) a -= 360.0f;
    const float value = a - 360.0f;
    // The choice when no bonus zone is shown or the lists can't be read.
    bool hold = true;
    if (zones && mins && maxs) {
        // Bounded by the shortest of the three lists, since an index is used in each of them.
        for (size_t i = 0; i < zones->size() && i < mins->size() && i < maxs->size(); ++i) {
            const engine::Image* z = (*zones)[i].Get();
            if (!z || !z->GetGameObject().ActiveInHierarchy()) continue;
            const float middle = 0.5f * ((*mins)[i] + (*maxs)[i]);
            // Readings fall as speed rises. For a zone from -420 to -400 the middle is -410: at
            // -390 the screen is held, at -415 it is let go. Only the first shown zone counts.
            hold = value > middle;  // short of the middle: speed up
            break;
        }
    }
    SetHold(hold);
}

void AutoPlayer::Decide(engine::World& world) {
    GameObject* keeper = Keeper(world);
    if (!keeper) return;
    const Vector3 at = keeper->GetTransform().Position();
    const std::optional<double> balance = Balance();
    const std::string* balanceText = nullptr;
    if (const UiManager* hud = hud_.Get())
        if (const auto* t = HudField<engine::Ref<engine::TextGraphic>>(*hud, "txtTotMoney", gBalanceText))
            if (t->Get()) balanceText = &t->Get()->GetText();

    Zone* best = nullptr;
    double bestRule = 99;
    double bestScore = 0.0;
    auto consider = [&](Zone& z, double rule, double score) {
        // Lower rule first; within a rule the lower score; then scene order.
        if (!best || rule < bestRule || (rule == bestRule && score < bestScore)) {
            best = &z;
            bestRule = rule;
            bestScore = score;
        }
    };
    const engine::NavigationSystem* nav = world.GetSystem<engine::NavigationSystem>();
    const int bake = nav ? nav->SceneBakeCount() : -1;
    // The purchase that pays back soonest, affordable or not.
    ReadRides();
    Zone* bestPurchase = nullptr;
    double bestPurchaseTime = 0.0, bestPurchasePrice = 0.0;
    bool bestRefused = false;
    // The best of those the balance covers kSpareMultiple times over.
    Zone* bestSpare = nullptr;
    double bestSpareTime = 0.0, bestSparePrice = 0.0;
    for (Zone& z : zones_) {
        if (!z.object || !z.operation || !z.object.Get()->ActiveInHierarchy()) continue;
        if (z.unreachableOnBake >= 0 && z.unreachableOnBake == bake) continue;
        // A zone that refused at this balance is not walked to again yet; a
        // purchase that did stays what the player saves up for (the balance
        // text rounds, so it may have read as enough a little early).
        const bool refusedNow = z.refused && balanceText && z.refusedAt == *balanceText;
        if (refusedNow && !IsPurchase(z.operation->type)) continue;
        if (!refusedNow) z.refused = false;
        if (!z.seen) {
            // Not on screen yet: worth a look when nothing else is to be done.
            consider(z, kLookRule, FlatDistance(at, z.object.Get()->GetTransform().Position()));
            continue;
        }
        GameObject& go = *z.object.Get();
        const float distance = FlatDistance(at, go.GetTransform().Position());
        switch (z.operation->type) {
            case OperationType::RideStart:
                consider(z, 2, distance);
                break;
            case OperationType::Chest:
                consider(z, 3, distance);
                break;
            case OperationType::CollectMoney: {
                const int notes = BanknotesAt(go);
                if (notes >= kMinBanknotes)
                    consider(z, 5, -notes + distance * 1e-3);
                else if (notes > 0)
                    consider(z, 7, distance);
                break;
            }
            case OperationType::build:
            case OperationType::AddManager:
            case OperationType::UnLockPart2:
            case OperationType::UpgradeSeats:
            case OperationType::UpgradeLevel: {
                const std::optional<double> price = PriceOf(go);
                if (!price) {
                    if (!refusedNow)
                        consider(z, 8, PurchaseRank(z.operation->type));  // no price to read: try it
                    break;
                }
                if (!balance) break;
                const double wait = std::max(0.0, *price - *balance) / std::max(income_, 1.0);
                // Equal times: the cheaper first, then builds, hires, the rest.
                const double time = wait + PaybackSeconds(go, z.operation->type, *price) + *price * 1e-9 +
                                    PurchaseRank(z.operation->type) * 1e-12;
                if (!bestPurchase || time < bestPurchaseTime) {
                    bestPurchase = &z;
                    bestPurchaseTime = time;
                    bestPurchasePrice = *price;
                    bestRefused = refusedNow;
                }
                if (!refusedNow && *price * kSpareMultiple <= *balance && std::isfinite(time) &&
                    (!bestSpare || time < bestSpareTime)) {
                    bestSpare = &z;
                    bestSpareTime = time;
                    bestSparePrice = *price;
                }
                break;
            }
            default:
                break;
        }
    }
    // The best purchase is made once it is affordable; until then the player
    // saves up for it rather than buy something that pays back later.
    bool lookingRound = false;
    if (world.GetTime().time < kLookRoundSeconds)
        for (const Zone& z : zones_)
            if (!z.seen && z.object && z.object.Get()->ActiveInHierarchy()) lookingRound = true;
    if (bestPurchase && !bestRefused && !lookingRound && balance && *balance >= bestPurchasePrice &&
        std::isfinite(bestPurchaseTime)) {
        consider(*bestPurchase, 4, bestPurchaseTime);
    } else if (bestSpare && !lookingRound) {
        // Saving up for the best leaves no more money idle than a few times
        // what something on offer costs: spare money buys the best of those
        // it covers kSpareMultiple times over, before a full ride is started
        // (riding along keeps the keeper away for a while).
        consider(*bestSpare, kSpareRule, bestSpareTime);
        bestPurchasePrice = bestSparePrice;
    }
    exploring_ = best && bestRule == kLookRule;
    if (!best) {
        SetStick({});
        return;
    }
    // Out of reach: marked, so the next choice passes it over.
    if (!StartWalk(world, *best)) {
        Decide(world);
        return;
    }
    if (bestRule == 4 || bestRule == kSpareRule) targetPrice_ = bestPurchasePrice;
}

void AutoPlayer::Poll(engine::World& world, engine::InputFrame& frame) {
    const engine::Time& time = world.GetTime();
    const double now = time.time;
    FindHud(world);
    if (now >= nextRescan_) {
        Rescan(world);
        nextRescan_ = now + kRescanSeconds;
    }
    LookAtScreen(world);
    TrackIncome(now);

    // How far a full stick carries the keeper in one frame, as seen.
    if (GameObject* keeper = Keeper(world)) {
        const Vector3 p = keeper->GetTransform().Position();
        if (const GameObject* z = steppedOn_.Get();
            z && FlatDistance(p, z->GetTransform().Position()) >= kStepOffDistance - kCornerDistance)
            steppedOn_ = nullptr;
        const float m = stick_.Magnitude();
        const float moved = haveLastPos_ ? FlatDistance(p, lastKeeperPos_) : 0.0f;
        if (haveLastPos_ && m > 0.5f) fullStickStep_ = std::max(fullStickStep_, moved / m);
        keeperHeld_ = haveLastPos_ && m > 0.5f && moved == 0.0f;
        lastKeeperPos_ = p;
        haveLastPos_ = true;
    }

    // After a tap the finger stays off the screen for a moment, so the tap
    // ends as a release on the prompt (a stick drag would keep it pressed).
    if (!tapSettleUntil_.Passed(time)) {
        input_.Poll(world, frame);
        return;
    }
    // A prompt that covers the screen (the first tutorial's "tap to go on")
    // is answered with a tap, as a player would, before anything else.
    // A player whose keeper will not walk looks at the screen for the reason
    // at once, so a prompt that shows then is answered in its first frame.
    if (activity_ != Activity::Riding && nextTap_.Passed(time) &&
        (nextPromptLook_.Passed(time) || keeperHeld_)) {
        // A glance now and then, not a search every frame.
        nextPromptLook_ = Moment::Now(time).After(kPromptLookSeconds);
        ScanButtons(world);
        const engine::Button* collect = CollectButton();
        if (const engine::Button* prompt = collect ? collect : ScreenPrompt()) {
            engine::Rect r = prompt->GetComponent<engine::RectTransform>()->ScreenRect();
            const float w = static_cast<float>(engine::Screen::Width()),
                        h = static_cast<float>(engine::Screen::Height());
            SetStick({});
            SetHold(false);
            // A button is pressed in its middle; a prompt low down, clear of
            // any button drawn on it.
            const float y = collect ? r.y + r.height * 0.5f : r.y + r.height * 0.25f;
            input_.AtFrame(0, engine::ScriptedInput::Click((r.x + r.width * 0.5f) / w, y / h));
            nextTap_ = Moment::Now(time).After(kTapSeconds);
            tapSettleUntil_ = Moment::Now(time).After(kTapSettleSeconds);
            activity_ = Activity::Waiting;
            input_.Poll(world, frame);
            return;
        }
    }

    if (SpeedBarShown()) {
        if (activity_ != Activity::Riding) {
            if (target_ && targetType_ == OperationType::RideStart) ++zonesVisited_;
            target_ = nullptr;
            activity_ = Activity::Riding;
            SetStick({});
        }
        Ride();
    } else {
        if (activity_ == Activity::Riding) {
            SetHold(false);
            activity_ = Activity::Waiting;
            nextThink_ = 0.0;
        }
        if (activity_ == Activity::Walking) Walk(world);
        if (activity_ == Activity::Standing) Stand(world);
        if (activity_ == Activity::Waiting && now >= nextThink_) {
            Decide(world);
            nextThink_ = now + kThinkSeconds;
            if (activity_ == Activity::Walking) Walk(world);
        }
    }
    input_.Poll(world, frame);
}
