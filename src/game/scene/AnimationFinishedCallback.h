#pragma once
// On a state of an animator: clears a flag parameter when the state is left.
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/StateMachineBehaviour.h"

class AnimationFinishedCallback : public engine::StateMachineBehaviour {
    PARK_COMPONENT(AnimationFinishedCallback, engine::StateMachineBehaviour)

public:
    std::string TrueWhenFinished;  // name of a bool parameter
    static void RegisterFields(engine::TypeBuilder<AnimationFinishedCallback>& t);
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo& info) override;
};
