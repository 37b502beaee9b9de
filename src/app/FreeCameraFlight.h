#pragma once
// The flying half of the desktop free camera (--free-camera): W A S D move
// the main camera along its own forward and right axes, Q and E down and up
// the world's vertical, Shift four times faster. Real time, so it flies the
// same at any game speed. The looking half is FPSCamera.
#include "engine/runtime/Component.h"

class FreeCameraFlight : public engine::Behaviour {
    PARK_COMPONENT(FreeCameraFlight, engine::Behaviour)

public:
    float speed = 8.0f;  // world units per second

    void Update() override;
};
