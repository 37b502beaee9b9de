#pragma once
// Helpers written to be called on the object they act on, and the
// random-child registry that hands out non-repeating child indices.
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/HoldFill.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Random.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine
struct CollisionInfo;

namespace engine {
class Animator;
}

class ExtensionMethods {
public:
    // ---- deferred actions ----
    // Same as TorvMethods::Wait(action, time, m, isRealTime), without a handle.
    static void Wait(engine::Behaviour& m, std::function<void()> action, float time, bool isRealTime = false);

    // ---- arrays ----
    // A random permutation; keys come from a general-purpose generator seeded
    // from the engine clock when the call starts (two calls in one frame agree).
    template <class T>
    static std::vector<T> RandomArray(const std::vector<T>& array);
    template <class T>
    static std::vector<T> AddtoArray(const std::vector<T>& array, const T& value) {
        std::vector<T> out;
        out.reserve(array.size() + 1);
        out = array;
        out.push_back(value);
        return out;
    }
    static void SetActiveAll(const std::vector<engine::Ref<engine::GameObject>>& objects, bool active);
    static std::vector<engine::Vector3> TransformsToPositions(
        const std::vector<engine::Ref<engine::Transform>>& ts);
    template <class C>
    static std::vector<engine::Ref<engine::Transform>> ToTransformArray(const std::vector<C*>& array) {
        std::vector<engine::Ref<engine::Transform>> out;
        out.reserve(array.size());
        for (C* c : array) out.emplace_back(c ? &c->GetTransform() : nullptr);
        return out;
    }

    // ---- values ----
    // x, y, z each drawn from their own range (inclusive); with isSameAxis
    // all three are the x draw.
    static engine::Vector3 Random(engine::Vector3 ignored, engine::Vector3 min, engine::Vector3 max,
                                  bool isSameAxis = false);
    // value x 10^digits rounded half to even, divided back (single precision).
    static float Round(float value, int digits);
    // Logs the value in green bold markup.
    static void Print(const engine::Component* m, std::string_view value);
    static void Print(const engine::Component* m, int value) {
        Print(m, std::string_view(std::to_string(value)));
    }

    // ---- hold-to-confirm fill (one shared handle for every zone using these) ----
    // Starts filling `imgFillStart`; `action` runs when it is full. Always true.
    static bool TwStartImageFillOperation(const engine::Component* m, engine::Image& imgFillStart,
                                          std::function<void()> action);
    // Stops the current fill, drains the image and runs `action` at once.
    static void TwCancelImageFillOperation(const engine::Component* m, engine::Image& imgFillStart,
                                           std::function<void()> action);
    static const HoldFill& SharedFill();

    // ---- money text ----
    // Writes the shortened amount as rich text: number + "<size=250> " + unit + "</size>".
    static void ToCurrency(int n, engine::TextGraphic& text);
    static void ToCurrency(float n, engine::TextGraphic& text);

    // ---- physics (ExtensionMethodsPhysics.cpp) ----
    static void ZeroVelocity(engine::Rigidbody& rigid);
    static void ZeroAngularVelocity(engine::Rigidbody& rigid);
    // One impulse per rigid body on the transform and its active children,
    // each axis drawn between minForce and maxForce (newton-seconds).
    static void RagDollForce(engine::Transform& transform, engine::Vector3 minForce,
                             engine::Vector3 maxForce);
    // Toggles the kinematic flag of those bodies and, with isColliderOff, the
    // enabled flag of every collider there whose object is not tagged "Player".
    static void KinematicOnOff(engine::Transform& transform, bool isColliderOff = true);
    static void RagDollZeroVelocity(engine::Transform& transform);
    // Name and tag of the other object of a trigger contact or a solid contact.
    static const std::string& GetName(const engine::Collider& other);
    static const std::string& GetName(const CollisionInfo& collision);
    static const std::string& GetTag(const engine::Collider& other);
    static const std::string& GetTag(const CollisionInfo& collision);
    static bool IsWithName(const engine::Collider& other, std::string_view name);
    static bool IsWithName(const CollisionInfo& collision, std::string_view name);
    static bool IsWithTag(const engine::Collider& other, std::string_view tag);
    static bool IsWithTag(const CollisionInfo& collision, std::string_view tag);
    static bool IsNameStartWith(const engine::Collider& other, std::string_view text);
    static bool IsNameStartWith(const CollisionInfo& collision, std::string_view text);
    // The normal of the first contact point (zero when there is none).
    static engine::Vector3 FirstContact(const CollisionInfo& collision);

    // ---- animation ----
    // Sets one flag, picked uniformly from the comma-separated list, to
    // `value`; returns its name.
    static std::string SetBoolRandom(engine::Animator& anim, std::string_view animations, bool value);

    // ---- objects ----
    static void DestroyAllWithTag(const engine::Component* m, std::string_view tag);

    // ---- random-child registry ----
    static int GetRandomIndexChild(const engine::Component* m, const std::string& key, int childsCount);
    static int GetLastLevelChildIndex(const engine::Component* m, const std::string& key);
    static void RandomChildRegister(const engine::Component* m, const std::string& key, int value);
    static void RandomChildClear(const engine::Component* m);
    static void RandomIndexChildClear(const engine::Component* m);
    static void AllKeys(const engine::Component* m);
    // Read access for tests and state dumps.
    static const std::map<std::string, int>& RandomChilds();
    static const std::map<std::string, std::vector<int>>& RandomChildsIndex();
};

template <class T>
std::vector<T> ExtensionMethods::RandomArray(const std::vector<T>& array) {
    engine::RandomGenerator generator(engine::Random::ClockSeed());
    std::vector<std::pair<int32_t, size_t>> keys;
    keys.reserve(array.size());
    for (size_t i = 0; i < array.size(); ++i) keys.push_back({generator.Next(), i});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<T> out;
    out.reserve(array.size());
    for (const auto& k : keys) out.push_back(array[k.second]);
    return out;
}
