#pragma once
// Static helpers shared by the game's components: deferred actions and
// small text utilities.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/MoneyText.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Routine.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

class TorvMethods {
public:
    // Runs `action` once after `time` seconds, owned by `instance`: scaled
    // game time unless isRealTime. Never runs inside this call; dropped when
    // the owner's object is deactivated or destroyed.
    static engine::RoutineHandle Wait(std::function<void()> action, float time, engine::Behaviour& instance,
                                      bool isRealTime = false);
    // Stops a deferred action; its callback then never runs.
    static void StopWaitAction(engine::RoutineHandle c, engine::Behaviour& instance);

    // Money amounts shortened with "K" and "M": the number and the unit.
    static SmallCurrency GetSmallCurrency(float num,
                                          MidpointRounding midPoint = MidpointRounding::AwayFromZero,
                                          bool noAfterZero = false, int roundPlace = 2) {
        return MoneyText::GetSmallCurrency(num, midPoint, noAfterZero, roundPlace);
    }
    // The older integer form: one decimal, no millions.
    static SmallCurrency GetSmallCurrency(int n) { return MoneyText::GetSmallCurrency(n); }

    // Splits at the separator (empty pieces kept) and returns one piece chosen uniformly.
    static std::string GetRendomStringWithSpliter(std::string_view stringArr, char spliter);
    // The rigid bodies on the transform and its active children
    // (TorvMethodsPhysics.cpp).
    static std::vector<engine::Rigidbody*> GetRigidboidies(engine::Transform& transform);
    // Destroys every scene object with the tag.
    static void DestroyAllWithTag(std::string_view tag);

private:
    static engine::Routine AfterTime(std::function<void()> action, float time);
    static engine::Routine AfterTimeUnScale(std::function<void()> action, float time);
};
