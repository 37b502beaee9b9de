/*
 * Moves the real camera by way of virtual ones. Enabled virtual cameras of every world sit in one
 * shared list; at LateUpdate a brain picks the best one of its own world, has it compute a state
 * through the stages Body, Aim, Noise and Finalize, and writes the result to its own transform and
 * Camera. A change of camera is blended from the pose held at the switch. The brain updates only
 * the chosen camera, so another's damping and noise stand still meanwhile.
 */
#include "engine/camera/VirtualCamera.h"

#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

#include <algorithm>
#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/runtime/World.h"
#include "physics/PhysicsSystem.h"

namespace engine {

PARK_REGISTER_COMPONENT(CameraExtension);
PARK_REGISTER_COMPONENT(VirtualCamera);
PARK_REGISTER_COMPONENT(CameraBrain);

namespace {
uint64_t gActivationSerial = 0;
std::vector<VirtualCamera*>& LiveList() {
    static std::vector<VirtualCamera*> live;
    return live;
}
float Perlin(double t, float seed) {
    // Gradient noise is zero at whole-number lattice points; the fixed fractional third coordinate
    // keeps the samples off them when `t` passes whole values.
    return stb_perlin_noise3(static_cast<float>(t), seed, 0.37f, 0, 0, 0);
}
}  // namespace

void VirtualCamera::RegisterFields(TypeBuilder<VirtualCamera>& t) {
    PARK_FIELD(t, priority);
    PARK_FIELD(t, follow);
    PARK_FIELD(t, lookAt);
    PARK_FIELD(t, followOffset);
    PARK_FIELD(t, lookAtOffset);
    PARK_FIELD(t, damping).Range(0.0, 60.0);
    PARK_FIELD(t, fieldOfView).Range(1.0, 179.0);
    PARK_FIELD(t, amplitudeGain);
    PARK_FIELD(t, frequencyGain);
    PARK_FIELD(t, noisePositionAmplitude);
    PARK_FIELD(t, noiseRotationAmplitude);
    PARK_FIELD(t, noiseFrequency).Range(0.0, 1000.0);
}

void CameraBrain::RegisterFields(TypeBuilder<CameraBrain>& t) {
    PARK_FIELD(t, blendTime).Range(0.0, 60.0);
    PARK_FIELD(t, blendCurve);
}

void VirtualCamera::OnEnable() {
    // Serials only grow, so of two cameras with equal priority the one enabled last wins in the
    // brain.
    activationSerial_ = ++gActivationSerial;
    // The first update after enabling jumps to the desired place instead of gliding from where the
    // camera stood before it was disabled.
    hasPrevious_ = false;
    LiveList().push_back(this);
}

void VirtualCamera::OnDisable() {
    auto& live = LiveList();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

const std::vector<VirtualCamera*>& VirtualCamera::Live() {
    return LiveList();
}

void VirtualCamera::CallExtensions(CameraStage stage, float deltaTime) {
    for (CameraExtension* e : extensions_)
        if (e->IsLive()) e->PostPipelineStageCallback(*this, stage, state_, deltaTime);
}

const CameraState& VirtualCamera::UpdateState(float deltaTime) {
    extensions_.clear();
    GetGameObject().GetComponents<CameraExtension>(extensions_);
    const Transform& own = GetTransform();
    // The noise stage writes the corrections only while amplitudeGain is not 0; without this reset
    // the last shake would stay on after the gain drops to 0.
    state_.positionCorrection = {};
    state_.orientationCorrection = Quaternion::Identity();
    state_.fieldOfView = fieldOfView;

    // Body: where the camera stands. Targets are taken where they are drawn
    // (a keeper moved in physics steps is drawn between them), so that a
    // followed target keeps still on screen at any frame rate.
    const World& world = GetWorld();
    // The offset is added along world axes, so it does not swing round when the target turns.
    Vector3 desired = follow ? PhysicsSystem::DrawnPositionIn(world, *follow) + followOffset : own.Position();
    if (damping > 0.0f && hasPrevious_ && deltaTime > 0.0f) {
        // Exponential approach: about 99% of the gap closed after `damping` seconds.
        float k = 1.0f - Mathf::Exp(-4.6f * deltaTime / damping);
        // With damping 0.5 and a frame of 1/60 s, k is 1 - exp(-0.153), about 0.14 of the gap.
        desired = previousPosition_ + (desired - previousPosition_) * k;
    }
    state_.rawPosition = desired;
    CallExtensions(CameraStage::Body, deltaTime);
    // Read back after the Body callbacks, so next frame's damping starts from the position as it
    // stands after them.
    previousPosition_ = state_.rawPosition;
    hasPrevious_ = true;

    // Aim: where it looks.
    if (lookAt) {
        Vector3 dir = PhysicsSystem::DrawnPositionIn(world, *lookAt) + lookAtOffset - state_.rawPosition;
        // A target practically at the camera gives no direction to look in, so the own rotation is
        // used.
        state_.rawOrientation = dir.SqrMagnitude() > 1e-10f ? Quaternion::LookRotation(dir) : own.Rotation();
    } else {
        state_.rawOrientation = own.Rotation();
    }
    CallExtensions(CameraStage::Aim, deltaTime);

    // Noise: Perlin shake scaled by the gains.
    if (amplitudeGain != 0.0f) {
        // Summed step by step rather than scaled from total time, so changing frequencyGain alters
        // the pace without a jump in the shake.
        noiseTime_ += static_cast<double>(deltaTime) * noiseFrequency * frequencyGain;
        // A separate seed for each axis keeps the six tracks from moving in step.
        Vector3 p{Perlin(noiseTime_, 1.3f), Perlin(noiseTime_, 7.1f), Perlin(noiseTime_, 13.7f)};
        Vector3 r{Perlin(noiseTime_, 3.9f), Perlin(noiseTime_, 17.3f), Perlin(noiseTime_, 23.1f)};
        state_.positionCorrection = Vector3::Scale(p, noisePositionAmplitude) * amplitudeGain;
        state_.orientationCorrection =
            Quaternion::Euler(Vector3::Scale(r, noiseRotationAmplitude) * amplitudeGain);
    }
    CallExtensions(CameraStage::Noise, deltaTime);
    CallExtensions(CameraStage::Finalize, deltaTime);
    return state_;
}

void CameraBrain::LateUpdate() {
    float dt = GetWorld().GetTime().deltaTime;
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : VirtualCamera::Live()) {
        if (&v->GetWorld() != &GetWorld()) continue;
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->ActivationSerial() > best->ActivationSerial()))
            best = v;
    }
    if (!best) return;
    Transform& t = GetTransform();
    Camera* cam = GetComponent<Camera>();
    if (best != active_.Get()) {
        bool first = !active_.WasSet();
        active_ = best;
        // Taken from the transform as it is now, so a switch in the middle of a blend carries on
        // from the pose reached.
        blendFromPosition_ = t.Position();
        blendFromRotation_ = t.Rotation();
        blendFromFov_ = cam ? cam->fieldOfView : 60.0f;
        blendElapsed_ = 0.0f;
        // The first camera is cut to at once: a duration of 0 skips the blend below, and its
        // division.
        blendDuration_ = first ? 0.0f : blendTime;
    }
    const CameraState& s = best->UpdateState(dt);
    Vector3 pos = s.FinalPosition();
    Quaternion rot = s.FinalOrientation();
    float fov = s.fieldOfView;
    if (blendElapsed_ < blendDuration_) {
        blendElapsed_ += dt;
        float x = Mathf::Clamp01(blendElapsed_ / blendDuration_);
        // Without a curve this is smoothstep: 0.5 s into a 2 s blend, x is 0.25 and w about 0.16.
        float w = blendCurve.Empty() ? x * x * (3.0f - 2.0f * x) : blendCurve.Evaluate(x);
        // Unclamped, so a curve that leaves 0..1 can overshoot either end.
        pos = Vector3::LerpUnclamped(blendFromPosition_, pos, w);
        rot = Quaternion::SlerpUnclamped(blendFromRotation_, rot, w);
        fov = Mathf::LerpUnclamped(blendFromFov_, fov, w);
    }
    t.SetPosition(pos);
    t.SetRotation(rot);
    if (cam) cam->fieldOfView = fov;
}

}  // namespace engine
