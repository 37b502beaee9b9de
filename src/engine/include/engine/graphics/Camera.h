#pragma once
// A perspective camera. The main camera is the live camera tagged
// "MainCamera" (or the first live camera). Screen points are pixels with the
// origin at the bottom left, as phone engines give them.
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;
};

class Camera final : public Behaviour {
    PARK_COMPONENT(Camera, Behaviour)

public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor{0.53f, 0.78f, 0.92f, 1.0f};
    static void RegisterFields(TypeBuilder<Camera>& t);

    static Camera* Main();
    void OnEnable() override;
    void OnDisable() override;
    float Aspect() const;
    // Screen point (pixels, z = distance in front of the camera in world units).
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // World point to screen pixels; z is the depth in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
};

class Light final : public Component {
    PARK_COMPONENT(Light, Component)

public:
    Color color = Color::White();
    float intensity = 1.0f;
    Color ambient{0.45f, 0.48f, 0.55f, 1.0f};
    static void RegisterFields(TypeBuilder<Light>& t);
};

}  // namespace engine
