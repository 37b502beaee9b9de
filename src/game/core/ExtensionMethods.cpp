/*
 * Implements the helpers that need no physics, many of them thin forwards to TorvMethods,
 * MoneyText or the log. Two pieces of state sit behind the static methods and are shared by all
 * callers: one HoldFill for the image operations, and a registry of two maps for random children.
 * GetRandomIndexChild draws an index and extends a key's history, while RandomChildRegister and
 * GetLastLevelChildIndex write and read a separate map, so a caller that wants a draw looked up
 * later must register it itself.
 */
#include "core/ExtensionMethods.h"

#include <cfenv>
#include <cmath>

#include "core/MoneyText.h"
#include "core/TorvMethods.h"
#include "engine/animation/AnimatorRandom.h"
#include "engine/runtime/Transform.h"

namespace {
// randomChilds holds one value per key, the latest registered. randomChildsIndex holds every index
// drawn for a key, in draw order, and may contain repeats.
struct RegistryState {
    std::map<std::string, int> randomChilds;
    std::map<std::string, std::vector<int>> randomChildsIndex;
};
RegistryState& Registry() {
    // Built on first use and kept until the program ends, so entries outlive any one level unless
    // the clear methods are called.
    static RegistryState s;
    return s;
}
}  // namespace

namespace {
HoldFill& TweenStartOperation() {
    static HoldFill fill;  // the one fill or drain the shared operations own
    return fill;
}
}  // namespace

bool ExtensionMethods::TwStartImageFillOperation(const engine::Component*, engine::Image& imgFillStart,
                                                 std::function<void()> action) {
    // The wrapper is never an empty callback, even when `action` is; the test inside lets a caller
    // pass no action and still get the fill.
    return TweenStartOperation().Start(imgFillStart, [action = std::move(action)] {
        if (action) action();
    });
}

void ExtensionMethods::TwCancelImageFillOperation(const engine::Component*, engine::Image& imgFillStart,
                                                  std::function<void()> action) {
    TweenStartOperation().Cancel(imgFillStart, [action = std::move(action)] {
        if (action) action();
    });
}

const HoldFill& ExtensionMethods::SharedFill() {
    return TweenStartOperation();
}

void ExtensionMethods::Wait(engine::Behaviour& m, std::function<void()> action, float time, bool isRealTime) {
    TorvMethods::Wait(std::move(action), time, m, isRealTime);
}

void ExtensionMethods::SetActiveAll(const std::vector<engine::Ref<engine::GameObject>>& objects,
                                    bool active) {
    // Null references are skipped, so a list with destroyed objects is accepted.
    for (const auto& o : objects)
        if (o) o->SetActive(active);
}

std::vector<engine::Vector3> ExtensionMethods::TransformsToPositions(
    const std::vector<engine::Ref<engine::Transform>>& ts) {
    std::vector<engine::Vector3> out;
    out.reserve(ts.size());
    // A null transform becomes a zero vector instead of being dropped, so out[i] still belongs to
    // ts[i].
    for (const auto& t : ts) out.push_back(t ? t->Position() : engine::Vector3{});
    return out;
}

engine::Vector3 ExtensionMethods::Random(engine::Vector3, engine::Vector3 min, engine::Vector3 max,
                                         bool isSameAxis) {
    // With isSameAxis only this one draw is made and the y and z limits are ignored: min (1, 5, 5)
    // and max (2, 9, 9) give three equal values between 1 and 2.
    float x = engine::Random::Range(min.x, max.x);
    if (isSameAxis) return {x, x, x};
    float y = engine::Random::Range(min.y, max.y);
    float z = engine::Random::Range(min.z, max.z);
    return {x, y, z};
}

float ExtensionMethods::Round(float value, int digits) {
    return MoneyText::Round(value, digits);
}

void ExtensionMethods::ToCurrency(int n, engine::TextGraphic& text) {
    text.SetText(MoneyText::ToCurrencyText(n));
}
void ExtensionMethods::ToCurrency(float n, engine::TextGraphic& text) {
    text.SetText(MoneyText::ToCurrencyText(n));
}

void ExtensionMethods::Print(const engine::Component*, std::string_view value) {
    std::string line = "<color=#00cc00><b>";
    line.append(value);
    line += "</b></color>";
    engine::Log::Info(line);
}

void ExtensionMethods::DestroyAllWithTag(const engine::Component*, std::string_view tag) {
    TorvMethods::DestroyAllWithTag(tag);
}

// Prefers an index not yet drawn for this key but does not guarantee one. Once the history holds
// every index that can come up, each check finds a repeat, all 7 redraws are used, and the eighth
// draw is returned and appended again. The history therefore grows with each call until
// RandomIndexChildClear.
int ExtensionMethods::GetRandomIndexChild(const engine::Component*, const std::string& key, int childsCount) {
    auto& index = Registry().randomChildsIndex;
    auto it = index.find(key);
    int a;
    if (it != index.end()) {
        // This is a copy, so the draw is remembered only because the list is moved back into the
        // map below.
        std::vector<int> list = it->second;
        a = engine::Random::Range(0, childsCount);
        // Up to 7 redraws; the last draw is kept unchecked.
        for (int i = 0; i < 7; ++i) {
            if (std::find(list.begin(), list.end(), a) == list.end()) break;
            a = engine::Random::Range(0, childsCount);
        }
        list.push_back(a);
        it->second = std::move(list);
    } else {
        a = engine::Random::Range(0, childsCount);
        index.emplace(key, std::vector<int>{a});
    }
    return a;
}

int ExtensionMethods::GetLastLevelChildIndex(const engine::Component*, const std::string& key) {
    // at() throws std::out_of_range for a key that was never registered or has been cleared since.
    return Registry().randomChilds.at(key);
}

void ExtensionMethods::RandomChildRegister(const engine::Component*, const std::string& key, int value) {
    // Registering a key again replaces its value.
    Registry().randomChilds[key] = value;
}

// Leaves the draw histories alone, so later draws still avoid earlier indices;
// RandomIndexChildClear resets those.
void ExtensionMethods::RandomChildClear(const engine::Component*) {
    Registry().randomChilds.clear();
}
void ExtensionMethods::RandomIndexChildClear(const engine::Component*) {
    Registry().randomChildsIndex.clear();
}

void ExtensionMethods::AllKeys(const engine::Component*) {
    for (const auto& [k, v] : Registry().randomChilds) engine::Log::Info(k + " : " + std::to_string(v));
}

// A reference to the live map, not a snapshot: later registrations and clears show through it.
const std::map<std::string, int>& ExtensionMethods::RandomChilds() {
    return Registry().randomChilds;
}
const std::map<std::string, std::vector<int>>& ExtensionMethods::RandomChildsIndex() {
    return Registry().randomChildsIndex;
}

std::string ExtensionMethods::SetBoolRandom(engine::Animator& anim, std::string_view animations, bool value) {
    return engine::SetBoolRandom(anim, animations, value);
}
