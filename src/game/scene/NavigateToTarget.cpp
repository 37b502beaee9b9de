/*
 * Sends a navigation agent from point to point. Awake switches the component off when the list
 * cannot be used, Start gives the first destination, and Update decides when UpdateDestination may
 * try again. The draws come from one generator shared by all instances, so the points one agent
 * gets depend on how often the others draw.
 */
#include "scene/NavigateToTarget.h"

#include "engine/nav/NavMeshAgent.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"

PARK_REGISTER_COMPONENT(NavigateToTarget);

namespace {
// Within this many world units of its destination an agent may get a new one.
constexpr float kNearDestination = 1.0f;
}  // namespace

void NavigateToTarget::RegisterFields(engine::TypeBuilder<NavigateToTarget>& t) {
    PARK_FIELD(t, targets);
    PARK_FIELD(t, rotationFix);
    PARK_FIELD(t, pauseAtDestinationDuration);
}

engine::RandomGenerator& NavigateToTarget::SharedRandom() {
    static engine::RandomGenerator random(0x5EED5EEDull);
    return random;
}

void NavigateToTarget::Awake() {
    // UpdateDestination indexes the list without a check of its own, so an empty list must not
    // reach it.
    if (targets.empty() || !targets.front()) SetEnabled(false);
}

void NavigateToTarget::Start() {
    UpdateDestination();
    // Points parented to the walker would move along with it; detaching them with their world pose
    // kept fixes them in place.
    for (const auto& target : targets)
        if (target) target->SetParent(nullptr, true);
}

void NavigateToTarget::UpdateDestination() {
    // The last target is never drawn (with one target, the draw is 0).
    const int i = SharedRandom().Range(0, static_cast<int>(targets.size()) - 1);
    engine::NavMeshAgent* agent = GetComponent<engine::NavMeshAgent>();
    engine::Transform* target = targets[static_cast<size_t>(i)].Get();
    if (!agent || !target) return;
    if (agent->RemainingDistance() < kNearDestination) {
        agent->SetDestination(target->Position());
        if (rotationFix) {
            engine::Transform& t = GetTransform();
            // The agent's own steering is turned off below, as it would otherwise overwrite this
            // rotation.
            t.LookAt(*target);
            t.Rotate(engine::Vector3::Up(), 90.0f, engine::Space::World);
            agent->SetUpdateRotation(false);
        }
    }
}

void NavigateToTarget::Update() {
    const float dt = GetWorld().GetTime().deltaTime;
    if (elapsedInterval > testInterval) {
        if (pauseAtDestinationDuration == 0.0f)
            UpdateDestination();
        else
            isPaused = true;
        testInterval = static_cast<float>(SharedRandom().Range(0, 1));  // always 0
        elapsedInterval = 0.0f;
    }
    // A pause only delays the next attempt; nothing here stops the agent. elapsedInterval stays at
    // 0 meanwhile, so no second check can fall due.
    if (isPaused) {
        pauseElapsed += dt;
        if (pauseElapsed > pauseAtDestinationDuration) {
            pauseElapsed = 0.0f;
            isPaused = false;
            UpdateDestination();
        }
    } else {
        elapsedInterval += dt;
    }
}
