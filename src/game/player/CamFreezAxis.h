#pragma once
// An extension of a virtual camera: after the camera's position stage it
// pins the chosen axes of the camera position to fixed values and can keep
// the camera from going lower than it has been.
#include "engine/camera/VirtualCamera.h"
#include "engine/runtime/Math.h"

class CamFreezAxis : public engine::CameraExtension {
    PARK_COMPONENT(CamFreezAxis, engine::CameraExtension)

public:
    float X_Position = 10;  // world units, used when isXAxis
    float Y_Position = 10;  // used when isYAxis
    float Z_Position = 10;  // used when isZAxis
    bool isXAxis = true;
    bool isYAxis = true;
    bool isZAxis = false;
    // Never let the camera drop below the highest height reached so far.
    bool isYOnlyUp = false;

    static void RegisterFields(engine::TypeBuilder<CamFreezAxis>& t);

    void PostPipelineStageCallback(engine::VirtualCamera& vcam, engine::CameraStage stage,
                                   engine::CameraState& state, float deltaTime) override;

    // The last position written; its y is the height floor.
    engine::Vector3 CamPos() const { return camPos; }

private:
    engine::Vector3 camPos{0, -20, 0};
};
