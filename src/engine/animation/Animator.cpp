/*
 * Runs an animator's state machine and keeps its parameter values, current state and IK goals.
 * Setters and Play leave their input for the next Evaluate, which refreshes the listeners, enters
 * a pending or default state, advances time, takes at most one transition, sends the update and
 * ends with the IK pass. The machine holds the definitions, while values_ holds the live values
 * under the same indices, so the two must change together. Sibling components on the same object
 * hear of states and IK through a cached listener list.
 */
#include "engine/animation/Animator.h"

#include <cmath>
#include <new>

#include "animation/AnimationSystem.h"
#include "animation/AnimatorController.h"
#include "engine/animation/AnimatorIkReceiver.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"

namespace engine {

PARK_REGISTER_COMPONENT(Animator);

namespace {
// CurrentStateName returns a reference, so the empty name needs storage that outlives the call.
const std::string kNoState;
size_t GoalIndex(AvatarIKGoal g) {
    return static_cast<size_t>(g);
}
}  // namespace

Animator::Animator() {
    // The machine is constructed inside bytes held by the animator itself. If it outgrows them,
    // the build stops here instead of the constructor writing past them.
    static_assert(
        sizeof(AnimatorController) <= kControllerBytes && alignof(AnimatorController) <= alignof(void*),
        "the animator's room for its state machine fits the machine's definition");
    new (controller_) AnimatorController();
}
Animator::~Animator() {
    // An object made by placement new is not destroyed with the bytes around it, so its destructor
    // is called by hand.
    Machine().~AnimatorController();
}

AnimatorController& Animator::Machine() {
    return *std::launder(reinterpret_cast<AnimatorController*>(controller_));
}
const AnimatorController& Animator::Machine() const {
    return *std::launder(reinterpret_cast<const AnimatorController*>(controller_));
}

void Animator::RegisterFields(TypeBuilder<Animator>& t) {
    PARK_FIELD(t, parameters);
    PARK_FIELD(t, states);
    PARK_FIELD(t, transitions);
    PARK_FIELD(t, defaultState);
    PARK_FIELD(t, speed).Range(-100.0, 100.0);
    PARK_FIELD(t, ikPass);
}

// ---- controller -------------------------------------------------------------

void Animator::Build() {
    AnimatorControllerParse parsed = AnimatorController::Parse(parameters, states, transitions, defaultState);
    errors_ = std::move(parsed.errors);
    // Errors do not stop the build: they are logged with the object's path, kept for
    // DefinitionErrors, and whatever controller the parse produced is installed.
    for (const std::string& e : errors_) Log::Error("Animator on " + GetGameObject().Path() + ": " + e);
    SetController(std::move(parsed.controller));
}

void Animator::SetController(AnimatorController controller) {
    Machine() = std::move(controller);
    built_ = true;
    // Must follow the assignment above, since the values are sized and filled from the new
    // machine's parameters. Values set earlier are lost.
    ResetValues();
    // An index of -1 means no state; the state methods test for it before indexing.
    current_ = Machine().states.empty() ? -1 : Machine().defaultState;
    stateTime_ = 0.0f;
    // The default state is not announced here. With entered_ false, the next Evaluate sends its
    // enter notification, once the listeners have been gathered.
    entered_ = false;
    // A waiting Play holds an index into the old machine's states, so it is dropped.
    pendingPlay_ = -1;
}

const AnimatorController& Animator::Controller() const {
    return Machine();
}
const std::vector<std::string>& Animator::DefinitionErrors() const {
    return errors_;
}

void Animator::ResetValues() {
    values_.assign(Machine().parameters.size(), Value{});
    for (size_t i = 0; i < values_.size(); ++i) {
        const AnimatorParameter& p = Machine().parameters[i];
        switch (p.type) {
            case AnimatorParameterType::Float:
                values_[i].number = p.defaultFloat;
                break;
            case AnimatorParameterType::Int:
                values_[i].number = static_cast<float>(p.defaultInt);
                break;
            case AnimatorParameterType::Bool:
            // Triggers share the bool default, so one can start out raised.
            case AnimatorParameterType::Trigger:
                values_[i].flag = p.defaultBool;
                break;
        }
    }
}

void Animator::Awake() {
    EnsureBuilt();
}

void Animator::OnEnable() {
    AnimationSystem::Of(GetWorld()).Add(*this);
}

void Animator::OnDisable() {
    // GetSystem rather than Of, which would create the system just to remove from it. State and
    // time are left alone, so an animator enabled again goes on where it stopped, without a second
    // enter.
    if (auto* s = GetWorld().GetSystem<AnimationSystem>()) s->Remove(*this);
}

// ---- parameters -------------------------------------------------------------

int Animator::Find(std::string_view name) const {
    // Until the values match the machine's parameters, an index from it could point past values_.
    // Reporting the name as unknown makes the getters return false or 0.
    if (values_.size() != Machine().parameters.size()) return -1;
    return Machine().FindParameter(name);
}

int Animator::FindOrAdd(std::string_view name, AnimatorParameterType type) {
    EnsureBuilt();
    int i = Machine().FindParameter(name);
    // An existing parameter keeps its declared type, whichever setter asked for it.
    if (i >= 0) return i;
    i = Machine().AddParameter(name, type);
    // One value for the one new parameter keeps the indices in step. This relies on AddParameter
    // placing it last.
    values_.push_back(Value{});
    return i;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = FindOrAdd(name, AnimatorParameterType::Bool);
    Value& v = values_[static_cast<size_t>(i)];
    // Both forms are stored because the parameter may have been declared as a number: SetBool true
    // on a float parameter then reads back as 1 from GetFloat.
    v.flag = value;
    v.number = value ? 1.0f : 0.0f;
}

bool Animator::GetBool(std::string_view name) const {
    int i = Find(name);
    if (i < 0) return false;
    const AnimatorParameter& p = Machine().parameters[static_cast<size_t>(i)];
    const Value& v = values_[static_cast<size_t>(i)];
    return (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger)
               ? v.flag
               : v.number != 0.0f;
}

void Animator::SetFloat(std::string_view name, float value) {
    int i = FindOrAdd(name, AnimatorParameterType::Float);
    Value& v = values_[static_cast<size_t>(i)];
    // An int parameter keeps whole numbers whichever setter writes it.
    v.number = Machine().parameters[static_cast<size_t>(i)].type == AnimatorParameterType::Int
                   ? std::trunc(value)
                   : value;
    v.flag = value != 0.0f;
}

float Animator::GetFloat(std::string_view name) const {
    int i = Find(name);
    if (i < 0) return 0.0f;
    const AnimatorParameter& p = Machine().parameters[static_cast<size_t>(i)];
    const Value& v = values_[static_cast<size_t>(i)];
    return (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger)
               ? (v.flag ? 1.0f : 0.0f)
               : v.number;
}

void Animator::SetInteger(std::string_view name, int value) {
    int i = FindOrAdd(name, AnimatorParameterType::Int);
    Value& v = values_[static_cast<size_t>(i)];
    v.number = static_cast<float>(value);
    v.flag = value != 0;
}

int Animator::GetInteger(std::string_view name) const {
    // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<int>(GetFloat(name));
}

void Animator::SetTrigger(std::string_view name) {
    int i = FindOrAdd(name, AnimatorParameterType::Trigger);
    // The flag stays raised over as many frames as it takes for a transition that tests it to be
    // taken, unless it is cleared first.
    values_[static_cast<size_t>(i)].flag = true;
}

void Animator::ResetTrigger(std::string_view name) {
    // Find, not FindOrAdd: resetting an unknown trigger does not create it.
    int i = Find(name);
    if (i >= 0) values_[static_cast<size_t>(i)].flag = false;
}

bool Animator::HasParameter(std::string_view name) const {
    return Find(name) >= 0;
}
int Animator::ParameterCount() const {
    return static_cast<int>(Machine().parameters.size());
}

// ---- states -----------------------------------------------------------------

const std::string& Animator::CurrentStateName() const {
    return current_ >= 0 ? Machine().states[static_cast<size_t>(current_)].name : kNoState;
}

bool Animator::IsInState(std::string_view name) const {
    return current_ >= 0 && CurrentStateName() == name;
}

float Animator::NormalizedTime() const {
    if (current_ < 0) return 0.0f;
    // Not wrapped at 1: after 5 s in a state 2 s long this is 2.5.
    return stateTime_ / Machine().states[static_cast<size_t>(current_)].length;
}

AnimatorStateInfo Animator::GetCurrentStateInfo() const {
    AnimatorStateInfo info;
    if (current_ < 0) return info;
    const AnimatorState& s = Machine().states[static_cast<size_t>(current_)];
    info.name = s.name;
    info.nameHash = s.hash;
    info.normalizedTime = NormalizedTime();
    info.length = s.length;
    info.speed = s.speed;
    return info;
}

bool Animator::Play(std::string_view stateName, float normalizedTime) {
    EnsureBuilt();
    int s = Machine().FindState(stateName);
    if (s < 0) return false;
    // Only noted here; Evaluate makes the switch. A second Play before then replaces the first,
    // while an unknown name has already returned and leaves an earlier request standing.
    pendingPlay_ = s;
    pendingPlayTime_ = normalizedTime;
    return true;
}

int Animator::AddStateExitCallback(StateCallback callback) {
    int id = nextCallbackId_++;
    exitCallbacks_.emplace_back(id, std::move(callback));
    return id;
}

void Animator::RemoveStateExitCallback(int id) {
    for (auto it = exitCallbacks_.begin(); it != exitCallbacks_.end(); ++it)
        if (it->first == id) {
            exitCallbacks_.erase(it);
            return;
        }
}

bool Animator::ConditionHolds(const AnimatorCondition& c) const {
    const Value& v = values_[static_cast<size_t>(c.parameter)];
    switch (c.mode) {
        case AnimatorConditionMode::If:
            return v.flag;
        case AnimatorConditionMode::IfNot:
            return !v.flag;
        case AnimatorConditionMode::Greater:
            return v.number > c.threshold;
        case AnimatorConditionMode::Less:
            return v.number < c.threshold;
        case AnimatorConditionMode::Equals:
            return v.number == c.threshold;
        case AnimatorConditionMode::NotEqual:
            return v.number != c.threshold;
    }
    return false;
}

bool Animator::TransitionReady(const AnimatorTransition& t) const {
    // The exit time is a threshold, not a moment: with 0.75 and a length of 2 s, the transition
    // may be taken on any frame from 1.5 s on. Without conditions, the exit time alone decides.
    if (t.hasExitTime && NormalizedTime() < t.exitTime) return false;
    for (const AnimatorCondition& c : t.conditions)
        if (!ConditionHolds(c)) return false;
    return true;
}

void Animator::TakeTransition(const AnimatorTransition& t) {
    // The triggers that let the transition through are used up by it.
    for (const AnimatorCondition& c : t.conditions)
        if (Machine().parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
            values_[static_cast<size_t>(c.parameter)].flag = false;
    // Switching comes after the triggers are cleared, so a trigger raised again by an exit or
    // enter callback survives for a later frame.
    SwitchTo(t.to, 0.0f);
}

void Animator::SwitchTo(int state, float normalizedTime) {
    // Exit goes out while current_ still names the old state. A state that was never entered gets
    // no exit, as when Play replaces the default state before the first Evaluate.
    if (entered_) NotifyExit();
    current_ = state;
    // A fraction of the length becomes seconds: 0.5 of a 2 s state starts at 1 s.
    stateTime_ = normalizedTime * Machine().states[static_cast<size_t>(state)].length;
    entered_ = false;
    NotifyEnter();
}

// ---- listeners --------------------------------------------------------------

void Animator::RefreshListeners() {
    GameObject& go = GetGameObject();
    // The list is rebuilt when the number of components changes or a listener's owner has gone;
    // otherwise the casts below are spared each frame.
    bool stale = go.ComponentCount() != listenerComponentCount_;
    for (const Listener& l : listeners_)
        if (!l.owner) stale = true;
    if (!stale) return;
    listeners_.clear();
    listenerComponentCount_ = go.ComponentCount();
    for (size_t i = 0; i < go.ComponentCount(); ++i) {
        auto* b = dynamic_cast<Behaviour*>(&go.ComponentAt(i));
        if (!b || b == this || b->IsDestroyPending()) continue;
        Listener l;
        l.owner = b;
        l.state = dynamic_cast<StateMachineBehaviour*>(b);
        l.ik = dynamic_cast<AnimatorIkReceiver*>(b);
        // One component may be both kinds, so it takes a single entry with both pointers set.
        if (l.state || l.ik) listeners_.push_back(l);
    }
}

void Animator::NotifyEnter() {
    entered_ = true;
    if (current_ < 0) return;
    const AnimatorStateInfo info = GetCurrentStateInfo();
    for (size_t i = 0; i < listeners_.size(); ++i) {
        Listener& l = listeners_[i];
        if (l.state && l.owner && l.state->IsEnabled() && l.state->AppliesTo(info.name))
            l.state->OnStateEnter(*this, info);
    }
}

void Animator::NotifyExit() {
    if (current_ < 0) return;
    const AnimatorStateInfo info = GetCurrentStateInfo();
    for (size_t i = 0; i < listeners_.size(); ++i) {
        Listener& l = listeners_[i];
        if (l.state && l.owner && l.state->IsEnabled() && l.state->AppliesTo(info.name))
            l.state->OnStateExit(*this, info);
    }
    // These run after the components' exit handlers and for every state left, without the
    // AppliesTo filter.
    for (size_t i = 0; i < exitCallbacks_.size(); ++i) exitCallbacks_[i].second(*this, info);
}

// ---- IK ---------------------------------------------------------------------

void Animator::SetIKPosition(AvatarIKGoal goal, Vector3 position) {
    goals_[GoalIndex(goal)].position = position;
}
void Animator::SetIKRotation(AvatarIKGoal goal, Quaternion rotation) {
    goals_[GoalIndex(goal)].rotation = rotation;
}
void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    // Weights are kept within 0 to 1, so 1.5 is stored as 1.
    goals_[GoalIndex(goal)].positionWeight = Mathf::Clamp01(weight);
}
void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    goals_[GoalIndex(goal)].rotationWeight = Mathf::Clamp01(weight);
}
Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    return goals_[GoalIndex(goal)].position;
}
float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return goals_[GoalIndex(goal)].positionWeight;
}
void Animator::SetLookAtPosition(Vector3 position) {
    lookAt_.position = position;
}
void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight,
                               float clampWeight) {
    lookAt_.weight = Mathf::Clamp01(weight);
    lookAt_.bodyWeight = Mathf::Clamp01(bodyWeight);
    lookAt_.headWeight = Mathf::Clamp01(headWeight);
    lookAt_.eyesWeight = Mathf::Clamp01(eyesWeight);
    lookAt_.clampWeight = Mathf::Clamp01(clampWeight);
}
const AnimatorIkGoal& Animator::Goal(AvatarIKGoal goal) const {
    return goals_[GoalIndex(goal)];
}

void Animator::RunIkPass() {
    // Weights start from zero in each pass, so a receiver must set them again every frame to keep
    // its hold. Positions and rotations stay as last set.
    for (AnimatorIkGoal& g : goals_) {
        g.positionWeight = 0.0f;
        g.rotationWeight = 0.0f;
    }
    lookAt_.weight = 0.0f;
    for (size_t i = 0; i < listeners_.size(); ++i) {
        Listener& l = listeners_[i];
        if (l.ik && l.owner && l.owner->IsLive()) l.ik->OnAnimatorIK(0);
    }
}

// ---- the frame --------------------------------------------------------------

void Animator::Evaluate(float deltaTime) {
    EnsureBuilt();
    RefreshListeners();
    if (pendingPlay_ >= 0) {
        int s = pendingPlay_;
        // Cleared before the switch, so that a Play called from an exit or enter callback is kept
        // for the next frame.
        pendingPlay_ = -1;
        SwitchTo(s, pendingPlayTime_);
    } else if (current_ >= 0 && !entered_) {
        NotifyEnter();
    }
    if (current_ >= 0) {
        // Both speeds multiply: 0.1 s at animator speed 2 and state speed 0.5 advances 0.1 s. A
        // negative product runs the time backwards.
        stateTime_ += deltaTime * speed * Machine().states[static_cast<size_t>(current_)].speed;
        // One transition a frame: any-state ones first, then the state's own.
        const AnimatorTransition* taken = nullptr;
        for (const AnimatorTransition& t : Machine().transitions)
            if (t.from == kAnyState && t.to != current_ && TransitionReady(t)) {
                // Without the test against current_, an any-state transition whose condition stays
                // true would restart its own target every frame. A state's own transition may lead
                // back to itself. In both searches the first ready one in list order wins.
                taken = &t;
                break;
            }
        if (!taken)
            for (const AnimatorTransition& t : Machine().transitions)
                if (t.from == current_ && TransitionReady(t)) {
                    taken = &t;
                    break;
                }
        if (taken) TakeTransition(*taken);
    }
    // Uses the state after any transition, so a newly entered state gets its enter and first
    // update in the same frame.
    if (current_ >= 0 && !listeners_.empty()) {
        const AnimatorStateInfo info = GetCurrentStateInfo();
        for (size_t i = 0; i < listeners_.size(); ++i) {
            Listener& l = listeners_[i];
            if (l.state && l.owner && l.state->IsEnabled() && l.state->AppliesTo(info.name))
                l.state->OnStateUpdate(*this, info);
        }
    }
    // Last, so that IK receivers see this frame's final state.
    if (ikPass) RunIkPass();
}

}  // namespace engine
