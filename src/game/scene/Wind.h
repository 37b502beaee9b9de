#pragma once
// A trigger volume that pushes the rigid bodies inside it, like wind, with a
// continuous force each physics step. It pushes nothing until an intensity
// is set (scene events call setIntensity, for example from a slider).
#include "engine/runtime/Component.h"

class Wind : public engine::Behaviour {
    PARK_COMPONENT(Wind, engine::Behaviour)

public:
    // Newtons of force per unit of the intensity setting.
    float IntensityFactor = 0.01f;
    // Push each body along its own forward axis instead of the wind's.
    bool UseHitCollidersForwardVectorForWindDir = false;

    static void RegisterFields(engine::TypeBuilder<Wind>& t);

    void setIntensity(float i) { intensity = IntensityFactor * i; }
    float Intensity() const { return intensity; }

    void OnTriggerStay(engine::Collider& other) override;

private:
    float intensity = 0.0f;  // newtons
};
