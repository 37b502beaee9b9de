#pragma once
// A behaviour attached to one state of the animator on the same object
// (`stateName`; empty means every state). The animator calls it when the
// state is entered, on each frame in it, and once when the state is left.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/runtime/Component.h"

namespace engine {

class Animator;

struct AnimatorStateInfo {
    std::string_view name;
    uint32_t nameHash = 0;
    float normalizedTime = 0.0f;  // passes through the clip; 1 = one full pass
    float length = 1.0f;          // seconds of one pass at speed 1
    float speed = 1.0f;           // the state's multiplier
    bool IsName(std::string_view n) const { return n == name; }
};

class StateMachineBehaviour : public Behaviour {
    PARK_COMPONENT(StateMachineBehaviour, Behaviour)

public:
    std::string stateName;
    static void RegisterFields(TypeBuilder<StateMachineBehaviour>& t);

    bool AppliesTo(std::string_view state) const { return stateName.empty() || stateName == state; }

    virtual void OnStateEnter(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&) {}
    virtual void OnStateExit(Animator&, const AnimatorStateInfo&) {}
};

}  // namespace engine
