#pragma once
// The virtual-camera rig. Virtual cameras are placed in the scene, each with
// a priority, follow and look-at targets and a Perlin noise stage; the
// CameraBrain on the main camera shows the live virtual camera with the
// highest priority (the most recently enabled wins a tie) and blends when
// that changes. Extensions on a virtual camera's object are called after each
// stage of its pipeline with the camera state and may change it.
#include <vector>

#include "engine/runtime/AnimationCurve.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class CameraStage { Body = 0, Aim = 1, Noise = 2, Finalize = 3 };

struct CameraState {
    Vector3 rawPosition;
    Quaternion rawOrientation;
    Vector3 positionCorrection;        // added by the noise stage
    Quaternion orientationCorrection;  // applied by the noise stage
    float fieldOfView = 60.0f;
    Vector3 FinalPosition() const { return rawPosition + positionCorrection; }
    Quaternion FinalOrientation() const { return rawOrientation * orientationCorrection; }
};

class VirtualCamera;

class CameraExtension : public Behaviour {
    PARK_COMPONENT(CameraExtension, Behaviour)

public:
    // Called by the rig after each pipeline stage of `vcam` while the
    // extension is enabled.
    virtual void PostPipelineStageCallback(VirtualCamera& vcam, CameraStage stage, CameraState& state,
                                           float deltaTime) {
        (void)vcam;
        (void)stage;
        (void)state;
        (void)deltaTime;
    }
};

class VirtualCamera final : public Behaviour {
    PARK_COMPONENT(VirtualCamera, Behaviour)

public:
    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    // World-space offset of the camera from its follow target.
    Vector3 followOffset{0, 10, -10};
    Vector3 lookAtOffset{0, 0, 0};
    // Seconds to close most of the gap to the follow position (0: at once).
    float damping = 0.0f;
    float fieldOfView = 60.0f;
    // Noise stage: base amplitudes (world units, degrees) scaled by the gains.
    float amplitudeGain = 0.0f;
    float frequencyGain = 0.0f;
    Vector3 noisePositionAmplitude{0.1f, 0.1f, 0.0f};
    Vector3 noiseRotationAmplitude{1.0f, 1.0f, 0.5f};
    float noiseFrequency = 1.0f;  // Hz at gain 1
    static void RegisterFields(TypeBuilder<VirtualCamera>& t);

    void OnEnable() override;
    void OnDisable() override;
    // Live virtual cameras, in the order they were enabled.
    static const std::vector<VirtualCamera*>& Live();
    // Runs the pipeline for this frame and returns the state.
    const CameraState& UpdateState(float deltaTime);
    const CameraState& State() const { return state_; }
    uint64_t ActivationSerial() const { return activationSerial_; }

private:
    void CallExtensions(CameraStage stage, float deltaTime);
    CameraState state_;
    uint64_t activationSerial_ = 0;
    bool hasPrevious_ = false;
    Vector3 previousPosition_;
    double noiseTime_ = 0.0;
    std::vector<CameraExtension*> extensions_;
};

// On the main camera: makes the highest-priority live virtual camera current
// and blends between cameras.
class CameraBrain final : public Behaviour {
    PARK_COMPONENT(CameraBrain, Behaviour)

public:
    float blendTime = 1.0f;  // seconds of scaled time
    // Blend curve over 0..1 (empty: ease in-out).
    AnimationCurve blendCurve;
    static void RegisterFields(TypeBuilder<CameraBrain>& t);

    void LateUpdate() override;
    VirtualCamera* ActiveCamera() const { return active_.Get(); }
    bool IsBlending() const { return blendElapsed_ < blendDuration_; }

private:
    Ref<VirtualCamera> active_;
    Vector3 blendFromPosition_;
    Quaternion blendFromRotation_;
    float blendFromFov_ = 60.0f;
    float blendElapsed_ = 0.0f;
    float blendDuration_ = 0.0f;
};

}  // namespace engine
