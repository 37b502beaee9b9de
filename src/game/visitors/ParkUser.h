#pragma once
// One visitor of the crowd: steers its navigation agent between idle points,
// walks to a ride when a station calls it and hands itself to the station on
// arrival. Its looks and pace are drawn once when it is created.
#include <memory>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/graphics/Material.h"
#include "engine/graphics/Renderer.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Transform.h"
#include "visitors/RideSeatTarget.h"
#include "visitors/UserState.h"

class ParkUser : public engine::Behaviour {
    PARK_COMPONENT(ParkUser, engine::Behaviour)

public:
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::SkinnedMeshRenderer> skin;
    std::vector<std::shared_ptr<engine::Material>> matt;
    engine::Ref<engine::Animator> anim;
    // The station that called this visitor (set when it is sent to a ride).
    engine::Ref<RideSeatTarget> rideManager;
    static void RegisterFields(engine::TypeBuilder<ParkUser>& t);

    // Body material, animation pace, size and walking speed; once, before
    // the visitor is first activated.
    void SkinMatt();
    void SetState(UserState s);
    void SetTarget(engine::Transform* t);
    UserState getState() const { return state; }
    void EnableDisableAgent(bool val);

    engine::Transform* Target() const { return target.Get(); }
    // Arrival watches, armed 0.1 s (game time) after a new destination.
    bool IsWatchingIdleArrival() const { return goingToNewPos; }
    bool IsWatchingRideArrival() const { return goingToRide; }

    // Distances that count as having reached a ride's boarding point (world units).
    static constexpr float kRideRemainingPath = 0.1f;
    static constexpr float kRideStraightDistance = 1.0f;
    // Below this speed (units per second) the heading is left alone.
    static constexpr float kTurnSpeed = 0.5f;

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;

private:
    void SetPriority(int p);
    // Asks the agent for a path to goal unless it was asked already for
    // where goal stands now (lost: ask again all the same).
    void AskPath(engine::NavMeshAgent& a, const engine::Transform& goal, bool lost);
    template <class Action>
    static void OnAgentReached(const engine::NavMeshAgent& a, const engine::Transform* sender,
                               Action&& action);

    UserState state = UserState::idle;
    engine::Ref<engine::Transform> target;
    bool goingToNewPos = true;
    bool goingToRide = false;
    bool askedFor_ = false;  // a path was asked for since the last SetTarget
    engine::Vector3 askedPosition_;
};
