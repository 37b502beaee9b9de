#pragma once
// Spins about the object's own up axis, in degrees per second of game time.
#include "engine/runtime/Component.h"

class Rotator : public engine::Behaviour {
    PARK_COMPONENT(Rotator, engine::Behaviour)

public:
    float speed = 0.0f;
    static void RegisterFields(engine::TypeBuilder<Rotator>& t);
    void Update() override;
};
