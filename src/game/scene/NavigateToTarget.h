#pragma once
// Wanders a navigation agent among a set of points: once its agent is
// within 1 unit of its destination, it is sent to a random point (never
// the last one of the list), optionally after a pause.
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Transform.h"

class NavigateToTarget : public engine::Behaviour {
    PARK_COMPONENT(NavigateToTarget, engine::Behaviour)

public:
    std::vector<engine::Ref<engine::Transform>> targets;
    // Turn the object itself toward each new target, with a 90 degree
    // correction, instead of letting the agent steer it.
    bool rotationFix = false;
    float pauseAtDestinationDuration = 0.0f;  // seconds; 0 means no pause
    static void RegisterFields(engine::TypeBuilder<NavigateToTarget>& t);

    bool IsPaused() const { return isPaused; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void UpdateDestination();
    // Shared by every wanderer, made once with a fixed seed.
    static engine::RandomGenerator& SharedRandom();

    float testInterval = 1.0f;  // seconds before the next check
    float elapsedInterval = 0.0f;
    bool isPaused = false;
    float pauseElapsed = 0.0f;
};
