#pragma once
// Billboard: faces the same way as the main camera.
#include "engine/runtime/Component.h"

class LookAtCamera : public engine::Behaviour {
    PARK_COMPONENT(LookAtCamera, engine::Behaviour)

public:
    void Update() override;
};
