/*
 * Sets the animator's bool named by TrueWhenFinished to false on leaving the state, whatever ended
 * that state.
 */
#include "scene/AnimationFinishedCallback.h"

PARK_REGISTER_COMPONENT(AnimationFinishedCallback);

void AnimationFinishedCallback::RegisterFields(engine::TypeBuilder<AnimationFinishedCallback>& t) {
    PARK_FIELD(t, TrueWhenFinished);
}

void AnimationFinishedCallback::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
    animator.SetBool(TrueWhenFinished, false);
}
