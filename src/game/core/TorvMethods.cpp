/*
 * Static helpers that keep no state of their own: delayed actions run as coroutines on a caller's
 * component, one random piece is picked from a separated string, and tagged objects are destroyed
 * in the current world.
 */
#include "core/TorvMethods.h"

#include <vector>

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"

// The callable is taken by value so that the coroutine frame owns it across the wait.
engine::Routine TorvMethods::AfterTime(std::function<void()> action, float time) {
    co_await engine::WaitForSeconds{time};
    action();
}

engine::Routine TorvMethods::AfterTimeUnScale(std::function<void()> action, float time) {
    co_await engine::WaitForSecondsRealtime{time};
    action();
}

engine::RoutineHandle TorvMethods::Wait(std::function<void()> action, float time, engine::Behaviour& instance,
                                        bool isRealTime) {
    return instance.StartRoutine(isRealTime ? AfterTimeUnScale(std::move(action), time)
                                            : AfterTime(std::move(action), time));
}

void TorvMethods::StopWaitAction(engine::RoutineHandle c, engine::Behaviour& instance) {
    instance.StopRoutine(c);
}

std::string TorvMethods::GetRendomStringWithSpliter(std::string_view stringArr, char spliter) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        size_t at = stringArr.find(spliter, start);
        pieces.push_back(
            stringArr.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        // The last piece is pushed before leaving, so "a;;b" split at ';' gives "a", "", "b", and
        // empty input gives one empty piece; the draw below always has a choice.
        if (at == std::string_view::npos) break;
        start = at + 1;
    }
    return std::string(
        pieces[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pieces.size())))]);
}

void TorvMethods::DestroyAllWithTag(std::string_view tag) {
    engine::World* world = engine::World::Current();
    if (!world) return;
    for (engine::GameObject* go : world->FindGameObjectsWithTag(tag)) world->Destroy(*go);
}
