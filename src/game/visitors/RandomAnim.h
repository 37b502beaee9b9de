#pragma once
// Gives the animator on the same object a random playback speed at creation.
#include "engine/runtime/Component.h"

class RandomAnim : public engine::Behaviour {
    PARK_COMPONENT(RandomAnim, engine::Behaviour)

public:
    float minSpeed = 1.0f;
    float maxSpeed = 1.25f;
    static void RegisterFields(engine::TypeBuilder<RandomAnim>& t);
    void Awake() override;
};
