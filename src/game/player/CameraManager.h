#pragma once
// Re-targets and re-prioritises the park's virtual cameras and shakes the
// main one. The live camera is the one with the highest priority.
#include "core/MonoSingleton.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class Transform;
class VirtualCamera;
}  // namespace engine

class CameraManager : public MonoSingleton<CameraManager> {
    PARK_COMPONENT(CameraManager, MonoSingleton<CameraManager>)

public:
    engine::Ref<engine::VirtualCamera> camMain;  // follows the keeper
    engine::Ref<engine::VirtualCamera> camFinish;
    engine::Ref<engine::VirtualCamera> camFinishOpenHospital;
    engine::Ref<engine::Transform> finishTarget;  // what the finish camera looks at; moved along Z
    // Local start position of finishTarget; nothing sets it.
    engine::Vector3 finishTargetDefaultPosition{0, 0, 0};

    static void RegisterFields(engine::TypeBuilder<CameraManager>& t);
    // Nothing to set up once.
    void Init() override {}

    // camMain follows `target`; priorities main 10, finish 9, second finish 8.
    void FollowMainCam(engine::Transform& target);
    // Raises the finish camera and, after 0.5 s, moves the finish target along
    // world Z to distanceCover over totalPatients x 0.25 s (linear).
    void SwitchToFinishCam(float distanceCover, int totalPatients);
    void SwitchToFinishCamOpenHospital();
    // A warning haptic and a 0.075 s shake of camMain.
    void ShakeMainCam();
    // Gains of the camera's Perlin-noise stage.
    void Noise(float amplitudeGain, float frequencyGain, engine::VirtualCamera& cm);

    // Priorities, shake gains and timings (seconds of scaled game time).
    static constexpr int kLive = 10, kBelow = 9, kBelow2 = 8;
    static constexpr float kShakeAmplitude = 0.75f, kShakeFrequency = 3.0f, kShakeSeconds = 0.075f;
    static constexpr float kFinishDelay = 0.5f, kFinishSecondsPerPatient = 0.25f;

private:
    engine::Routine Shake(engine::Ref<engine::VirtualCamera> cam);
    engine::TweenHandle finishMove_;
};
