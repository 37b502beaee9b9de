#include "visitors/ParkUser.h"

#include <cmath>

#include "core/TorvMethods.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Random.h"
#include "visitors/UserManager.h"

using engine::Random;
using engine::Vector3;

PARK_REGISTER_COMPONENT(ParkUser);

namespace {
// How long after a new destination the arrival watches stay blind (seconds
// of game time): long enough for the path request to be taken up, so a
// visitor standing still is not taken to have arrived.
constexpr float kWatchDelay = 0.1f;
// Avoidance priority of a visitor on its way to a ride: it goes first.
constexpr int kRidePriority = 0;
// A goal that moved further than this (world units) since the path to it was
// asked for is asked for again.
constexpr float kGoalMoved = 0.05f;
}  // namespace

void ParkUser::RegisterFields(engine::TypeBuilder<ParkUser>& t) {
    PARK_FIELD(t, agent);
    PARK_FIELD(t, skin);
    PARK_FIELD(t, matt);
    PARK_FIELD(t, state).Names({"idle", "goingToRide", "busy"});
    PARK_FIELD(t, rideManager);
}

void ParkUser::SkinMatt() {
    if (skin && !matt.empty())
        skin->sharedMaterial = matt[static_cast<size_t>(Random::Range(0, static_cast<int>(matt.size())))];
    anim = GetComponent<engine::Animator>();
    // One pace for both the walk cycle and the walking speed, so feet and
    // ground stay in step.
    const float pace = Random::Range(0.75f, 1.5f);
    if (anim) anim->SetSpeed(pace);
    // One visitor in four is a child.
    const bool child = Random::Range(0, 4) == 2;
    const float size = child ? Random::Range(0.25f, 0.46f) : Random::Range(0.375f, 0.46f);
    GetTransform().SetLocalScale({size, size, size});
    if (agent) agent->SetSpeed(pace);
}

void ParkUser::SetPriority(int p) {
    if (p == -1) p = Random::Range(1, 99);
    if (agent) agent->SetAvoidancePriority(p);
}

void ParkUser::SetState(UserState s) {
    state = s;
    if (s == UserState::goingToRide)
        SetPriority(kRidePriority);
    else
        SetPriority(-1);
    if (state == UserState::goingToRide)
        TorvMethods::Wait([this] { goingToRide = true; }, kWatchDelay, *this);
}

void ParkUser::SetTarget(engine::Transform* t) {
    goingToNewPos = false;
    TorvMethods::Wait([this] { goingToNewPos = true; }, kWatchDelay, *this);
    target = t;
    askedFor_ = false;
    if (agent) {
        agent->ResetPath();
        if (t) AskPath(*agent, *t, false);
    }
}

void ParkUser::AskPath(engine::NavMeshAgent& a, const engine::Transform& goal, bool lost) {
    // One path per destination: asking again every frame would have the
    // crowd plan anew from wherever avoidance has pushed the visitor, and
    // two detours of nearly the same length then take turns.
    const Vector3 at = goal.Position();
    if (askedFor_ && !lost && Vector3::Distance(at, askedPosition_) <= kGoalMoved) return;
    // Not on the mesh yet, or no mesh near goal: asked again next frame.
    if (!a.SetDestination(at)) return;
    askedFor_ = true;
    askedPosition_ = at;
}

void ParkUser::EnableDisableAgent(bool val) {
    if (auto* a = GetComponent<engine::NavMeshAgent>()) a->SetEnabled(val);
}

template <class Action>
void ParkUser::OnAgentReached(const engine::NavMeshAgent& a, const engine::Transform*, Action&& action) {
    // The three conditions, cheapest first: measuring a walking agent's
    // remaining path means string-pulling its whole corridor.
    if (!a.PathPending() && !a.HasPath() && a.RemainingDistance() <= a.StoppingDistance()) action();
}

void ParkUser::Start() {
    SetPriority(-1);
    target = UserManager::instance()->GetRandomIdlePoint();
}

void ParkUser::OnEnable() {
    if (anim) anim->SetBool("IsStart", true);
}

void ParkUser::Update() {
    if (anim && agent) anim->SetFloat("Speed", agent->Velocity().Magnitude());
}

void ParkUser::LateUpdate() {
    if (!agent) return;
    engine::NavMeshAgent& a = *agent;
    engine::Transform* goal = target.Get();
    if (state == UserState::idle && goingToNewPos) {
        OnAgentReached(a, goal, [this] {
            UserManager::instance()->SendRandomIdle(*this, false, true);
            goingToNewPos = false;
        });
        if (goal) AskPath(a, *goal, false);
    }
    if (state == UserState::goingToRide && goingToRide && goal) {
        // The path is lost when the agent holds none and is not there yet (a
        // new mesh, or the crowd took it for arrived short of the point).
        const bool lost =
            !a.PathPending() && !a.HasPath() &&
            Vector3::Distance(GetTransform().Position(), goal->Position()) > kRideStraightDistance;
        AskPath(a, *goal, lost);
        // Both must hold; the straight line is the cheap one to test.
        if (Vector3::Distance(GetTransform().Position(), goal->Position()) <= kRideStraightDistance &&
            a.RemainingDistance() < kRideRemainingPath) {
            goingToRide = false;
            if (rideManager) rideManager->SitRide(*this);
        }
    }
    const Vector3 v = a.Velocity();
    if (v.Magnitude() > kTurnSpeed) {
        // Yaw of the rotation looking along the velocity; pitch and roll stay zero.
        const float yaw = engine::Mathf::Repeat360(engine::Mathf::Atan2(v.x, v.z) * engine::Mathf::kRad2Deg);
        GetTransform().SetEulerAngles({0.0f, yaw, 0.0f});
    }
}
