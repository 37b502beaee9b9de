#pragma once
// Eases the object toward a Y angle relative to its parent, with a turning
// rate that ramps up to angularSpeed and then stays there.
#include "engine/runtime/Component.h"

class SetYRotationWithinRange : public engine::Behaviour {
    PARK_COMPONENT(SetYRotationWithinRange, engine::Behaviour)

public:
    float angularSpeed = 0.0f;
    static void RegisterFields(engine::TypeBuilder<SetYRotationWithinRange>& t);
    void setYTargetRotation(float v) { targetYRotation = v; }
    void Update() override;
    float CurrentAngularSpeed() const { return currentAngularSpeed; }

private:
    float targetYRotation = 0.0f;
    float currentAngularSpeed = 0.0f;
};
