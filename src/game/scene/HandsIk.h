#pragma once
// Pins a character's hands to two targets and turns its head toward a
// third, in the animator's inverse-kinematics pass (a figure holding a bar
// on a ride, say).
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorIkReceiver.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Transform.h"

class HandsIk : public engine::Behaviour, public engine::AnimatorIkReceiver {
    PARK_COMPONENT(HandsIk, engine::Behaviour)

public:
    bool ikActive = false;
    engine::Ref<engine::Transform> rightHandObj;
    engine::Ref<engine::Transform> leftHandObj;  // set whenever rightHandObj is
    engine::Ref<engine::Transform> lookObj;
    static void RegisterFields(engine::TypeBuilder<HandsIk>& t);

    // How far the head turns toward lookObj (0 none, 1 fully).
    static constexpr float kLookWeight = 0.5f;

    void Start() override;
    void OnAnimatorIK(int layerIndex) override;

protected:
    engine::Ref<engine::Animator> animator;
};
