#pragma once
// Spins about the object's own axes while isRotating: rotateDirection x
// rotateSpeed degrees per second.
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

class WheelController : public engine::Behaviour {
    PARK_COMPONENT(WheelController, engine::Behaviour)

public:
    engine::Vector3 rotateDirection;
    float rotateSpeed = 0.0f;
    bool isRotating = false;
    static void RegisterFields(engine::TypeBuilder<WheelController>& t);
    void Update() override;
};
