#pragma once
// An animation controller on a character or a ride: typed parameters (bool,
// float, int, trigger) set by name, a playback speed, a state machine whose
// transitions test the parameters, state behaviours told when a state is
// entered and left, and an inverse-kinematics pass with hand, foot and
// look-at goals. Evaluated once per frame in the animation phase, in scaled
// time. The procedural poses of the characters read what it holds.
//
// Parameters are looked up by name in a small flat table (hash, then text),
// so setting them every frame allocates nothing. Setting a parameter the
// controller does not declare declares it with the setter's type; reading
// an undeclared one gives 0 / false.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {

class AnimatorIkReceiver;
// The state machine's definition, private to the engine
// (animation/AnimatorController.h).
struct AnimatorController;
struct AnimatorCondition;
struct AnimatorTransition;
enum class AnimatorParameterType : uint8_t;

enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

struct AnimatorIkGoal {
    Vector3 position{};
    Quaternion rotation{};
    float positionWeight = 0.0f;
    float rotationWeight = 0.0f;
};

struct AnimatorLookAt {
    Vector3 position{};
    float weight = 0.0f;
    float bodyWeight = 0.0f;
    float headWeight = 1.0f;
    float eyesWeight = 0.0f;
    float clampWeight = 0.5f;
};

class Animator final : public Behaviour {
    PARK_COMPONENT(Animator, Behaviour)

public:
    // Scene data: the controller definition (see AnimatorController.h for
    // the formats), the default state (empty: the first), the playback
    // speed and whether the IK pass runs.
    std::vector<std::string> parameters;
    std::vector<std::string> states;
    std::vector<std::string> transitions;
    std::string defaultState;
    float speed = 1.0f;
    bool ikPass = true;
    static void RegisterFields(TypeBuilder<Animator>& t);

    Animator();
    ~Animator() override;

    // ---- parameters ------------------------------------------------------
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    // A trigger stays set until a transition that tests it is taken.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;
    int ParameterCount() const;

    float Speed() const { return speed; }
    void SetSpeed(float value) { speed = value; }

    // ---- states ----------------------------------------------------------
    // Empty when the controller has no states.
    const std::string& CurrentStateName() const;
    // The current state's place in Controller().states; -1 with no states.
    int CurrentStateIndex() const { return current_; }
    bool IsInState(std::string_view name) const;
    // Passes through the current state's clip: 0 on entry, 1 after one pass.
    float NormalizedTime() const;
    AnimatorStateInfo GetCurrentStateInfo() const;
    // Switches to the state at the next evaluation (exit and enter callbacks
    // run then). Returns false for a state that does not exist.
    bool Play(std::string_view stateName, float normalizedTime = 0.0f);

    // Called for every state left (after the state's own behaviours), in
    // the order added. Returns an id for RemoveStateExitCallback.
    using StateCallback = std::function<void(Animator&, const AnimatorStateInfo&)>;
    int AddStateExitCallback(StateCallback callback);
    void RemoveStateExitCallback(int id);

    // ---- inverse kinematics (meaningful inside OnAnimatorIK) -----------
    void SetIKPosition(AvatarIKGoal goal, Vector3 position);
    void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    void SetLookAtPosition(Vector3 position);
    void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f,
                         float eyesWeight = 0.0f, float clampWeight = 0.5f);
    const AnimatorIkGoal& Goal(AvatarIKGoal goal) const;
    const AnimatorLookAt& LookAt() const { return lookAt_; }

    // ---- controller ------------------------------------------------------
    // Replaces the controller built from the scene lists; parameters take
    // their defaults and the machine enters the default state.
    void SetController(AnimatorController controller);
    const AnimatorController& Controller() const;
    // Problems found in the scene lists (the animator runs with the rest).
    const std::vector<std::string>& DefinitionErrors() const;

    // One frame: advance, take at most one transition, state behaviours,
    // then the IK pass. The animation system calls it.
    void Evaluate(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Value {
        float number = 0.0f;  // floats and ints
        bool flag = false;    // bools and triggers
    };
    struct Listener {
        Ref<Behaviour> owner;
        StateMachineBehaviour* state = nullptr;
        AnimatorIkReceiver* ik = nullptr;
    };
    void EnsureBuilt() {
        if (!built_) Build();
    }
    void Build();
    void ResetValues();
    int Find(std::string_view name) const;
    int FindOrAdd(std::string_view name, AnimatorParameterType type);
    bool ConditionHolds(const AnimatorCondition& c) const;
    bool TransitionReady(const AnimatorTransition& t) const;
    void TakeTransition(const AnimatorTransition& t);
    void SwitchTo(int state, float normalizedTime);
    void RefreshListeners();
    void NotifyEnter();
    void NotifyExit();
    void RunIkPass();

    // Built from the scene lists at Awake, or by the first setter before it.
    // The definition's type is the engine's own, but the definition lives
    // inside the animator as a plain member would: every frame reads it, and
    // a block of its own elsewhere would cost each animator a cache miss a
    // frame. Animator.cpp makes it here and checks that it fits.
    static constexpr size_t kControllerBytes = 3 * sizeof(std::vector<int>) + sizeof(void*);
    alignas(void*) std::byte controller_[kControllerBytes];
    AnimatorController& Machine();
    const AnimatorController& Machine() const;
    std::vector<Value> values_;
    std::vector<std::string> errors_;
    bool built_ = false;

    int current_ = -1;
    float stateTime_ = 0.0f;  // seconds of clip time in the current state
    bool entered_ = false;    // enter callbacks ran for the current state
    int pendingPlay_ = -1;
    float pendingPlayTime_ = 0.0f;

    std::array<AnimatorIkGoal, 4> goals_{};
    AnimatorLookAt lookAt_{};

    std::vector<Listener> listeners_;
    size_t listenerComponentCount_ = static_cast<size_t>(-1);
    std::vector<std::pair<int, StateCallback>> exitCallbacks_;
    int nextCallbackId_ = 1;
};

}  // namespace engine
