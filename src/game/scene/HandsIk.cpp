/*
 * Start fetches the animator, and each inverse-kinematics pass then either zeroes the weights or
 * hands over the targets' current world poses.
 */
#include "scene/HandsIk.h"

#include "engine/runtime/GameObject.h"

using engine::AvatarIKGoal;

PARK_REGISTER_COMPONENT(HandsIk);

void HandsIk::RegisterFields(engine::TypeBuilder<HandsIk>& t) {
    PARK_FIELD(t, ikActive);
    PARK_FIELD(t, rightHandObj);
    PARK_FIELD(t, leftHandObj);
    PARK_FIELD(t, lookObj);
}

void HandsIk::Start() {
    animator = GetComponent<engine::Animator>();
}

void HandsIk::OnAnimatorIK(int) {
    engine::Animator* a = animator.Get();
    if (!a) return;
    // Switching off writes zero weights instead of just returning, so that weights set while
    // active do not linger.
    if (!ikActive) {
        for (AvatarIKGoal g : {AvatarIKGoal::RightHand, AvatarIKGoal::LeftHand}) {
            a->SetIKPositionWeight(g, 0.0f);
            a->SetIKRotationWeight(g, 0.0f);
        }
        a->SetLookAtWeight(0.0f);
        return;
    }
    if (lookObj) {
        a->SetLookAtWeight(kLookWeight);
        a->SetLookAtPosition(lookObj->Position());
    }
    // The left hand is handled inside the right hand's branch, so a left target alone moves
    // nothing. Poses are read again at each pass, which lets the hands follow moving targets.
    if (rightHandObj) {
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1.0f);
        a->SetIKRotationWeight(AvatarIKGoal::RightHand, 1.0f);
        a->SetIKPosition(AvatarIKGoal::RightHand, rightHandObj->Position());
        a->SetIKRotation(AvatarIKGoal::RightHand, rightHandObj->Rotation());
        if (leftHandObj) {
            a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.0f);
            a->SetIKRotationWeight(AvatarIKGoal::LeftHand, 1.0f);
            a->SetIKPosition(AvatarIKGoal::LeftHand, leftHandObj->Position());
            a->SetIKRotation(AvatarIKGoal::LeftHand, leftHandObj->Rotation());
        }
    }
}
