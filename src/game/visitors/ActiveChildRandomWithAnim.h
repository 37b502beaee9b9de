#pragma once
// At creation: a random playback speed for the animator and one random
// child shown (the others are left as the scene has them).
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"

class ActiveChildRandomWithAnim : public engine::Behaviour {
    PARK_COMPONENT(ActiveChildRandomWithAnim, engine::Behaviour)

public:
    engine::Ref<engine::Animator> anim;
    std::vector<engine::Ref<engine::GameObject>> childs;
    static void RegisterFields(engine::TypeBuilder<ActiveChildRandomWithAnim>& t);
    void Awake() override;
};
