/*
 * Picks the live virtual camera by rewriting priorities, and animates the finish target and the
 * main camera's noise. The two finish switches change only the cameras they name, while
 * FollowMainCam sets all three. The finish move is a tween and the shake a routine, so both go on
 * after the call that started them has returned.
 */
#include "player/CameraManager.h"

#include "engine/camera/VirtualCamera.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/Tween.h"
#include "ui/ZentGameEvents.h"

PARK_REGISTER_COMPONENT(CameraManager);

void CameraManager::RegisterFields(engine::TypeBuilder<CameraManager>& t) {
    PARK_FIELD(t, camMain);
    PARK_FIELD(t, camFinish);
    PARK_FIELD(t, camFinishOpenHospital);
    PARK_FIELD(t, finishTarget);
}

void CameraManager::FollowMainCam(engine::Transform& target) {
    if (camMain) {
        camMain->follow = &target;
        camMain->priority = kLive;
    }
    if (camFinish) camFinish->priority = kBelow;
    if (camFinishOpenHospital) camFinishOpenHospital->priority = kBelow2;
}

void CameraManager::SwitchToFinishCam(float distanceCover, int totalPatients) {
    if (camMain) camMain->priority = kBelow;
    if (camFinish) camFinish->priority = kLive;
    if (!finishTarget) return;
    finishTarget->SetLocalPosition(finishTargetDefaultPosition);
    // An earlier move still under way would pull the target against the new one.
    finishMove_.Kill();
    // A distance of 30 with 20 patients gives a 5 s move that ends at z = 30; the distance is an
    // end point, not an offset.
    finishMove_ = engine::Tween::MoveZ(*finishTarget, distanceCover,
                                       static_cast<float>(totalPatients) * kFinishSecondsPerPatient)
                      .SetEase(engine::Ease::Linear)
                      .SetDelay(kFinishDelay);
}

void CameraManager::SwitchToFinishCamOpenHospital() {
    if (camMain) camMain->priority = kBelow;
    if (camFinishOpenHospital) camFinishOpenHospital->priority = kLive;
}

void CameraManager::ShakeMainCam() {
    ZentGameEvents::instance()->Haptic(engine::HapticKind::Warning);
    StartRoutine(Shake(camMain));
}

void CameraManager::Noise(float amplitudeGain, float frequencyGain, engine::VirtualCamera& cm) {
    cm.amplitudeGain = amplitudeGain;
    cm.frequencyGain = frequencyGain;
}

// The camera is tested again after the wait because it may be gone by then. A shake ends with both
// gains at 0, whatever they were before.
engine::Routine CameraManager::Shake(engine::Ref<engine::VirtualCamera> cam) {
    if (cam) Noise(kShakeAmplitude, kShakeFrequency, *cam);
    co_await engine::WaitForSeconds{kShakeSeconds};
    if (cam) Noise(0, 0, *cam);
}
