// The small followers and rotators placed on scene objects.
#include <algorithm>
#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"
#include "scene/EulerWorldFollower.h"
#include "scene/LookAtCamera.h"
#include "scene/Rotator.h"
#include "scene/SetYRotationWithinRange.h"
#include "scene/StaticWorldEuler.h"
#include "scene/WheelController.h"

using engine::Quaternion;
using engine::Vector3;

PARK_REGISTER_COMPONENT(EulerWorldFollower);
PARK_REGISTER_COMPONENT(StaticWorldEuler);
PARK_REGISTER_COMPONENT(LookAtCamera);
PARK_REGISTER_COMPONENT(Rotator);
PARK_REGISTER_COMPONENT(WheelController);
PARK_REGISTER_COMPONENT(SetYRotationWithinRange);

namespace {
// Game time of the last frame in seconds, which turns rates per second into steps per frame.
float Dt(const engine::Component& c) {
    return c.GetWorld().GetTime().deltaTime;
}
}  // namespace

void EulerWorldFollower::RegisterFields(engine::TypeBuilder<EulerWorldFollower>& t) {
    PARK_FIELD(t, target);
    PARK_FIELD(t, offset);
}

void EulerWorldFollower::Update() {
    if (!target) return;
    // The angles are added axis by axis, not composed as rotations: a target at Y 350 with an
    // offset of 20 gives 370, the same heading as 10.
    GetTransform().SetEulerAngles(target->EulerAngles() + offset);
}

void StaticWorldEuler::RegisterFields(engine::TypeBuilder<StaticWorldEuler>& t) {
    PARK_FIELD(t, globalZeroEular);
}

void StaticWorldEuler::LateUpdate() {
    GetTransform().SetEulerAngles(globalZeroEular);
}

void LookAtCamera::Update() {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    const engine::Transform& c = cam->GetTransform();
    engine::Transform& t = GetTransform();
    // Looks at a point ahead along the camera's forward, not at the camera itself, so the object
    // lies parallel to the view wherever it stands. Passing the camera's up copies its roll too.
    t.LookAt(t.Position() + c.Forward(), c.Up());
}

void Rotator::RegisterFields(engine::TypeBuilder<Rotator>& t) {
    PARK_FIELD(t, speed);
}

void Rotator::Update() {
    GetTransform().Rotate(Vector3::Up(), speed * Dt(*this), engine::Space::Self);
}

void WheelController::RegisterFields(engine::TypeBuilder<WheelController>& t) {
    PARK_FIELD(t, rotateDirection);
    PARK_FIELD(t, rotateSpeed);
    PARK_FIELD(t, isRotating);
}

void WheelController::Update() {
    if (!isRotating) return;
    // The direction is not normalised, so its length scales the speed: (0, 0, 2) at 30 turns 60
    // degrees per second.
    GetTransform().Rotate(rotateDirection * rotateSpeed * Dt(*this), engine::Space::Self);
}

void SetYRotationWithinRange::RegisterFields(engine::TypeBuilder<SetYRotationWithinRange>& t) {
    PARK_FIELD(t, angularSpeed);
}

void SetYRotationWithinRange::Update() {
    engine::Transform& t = GetTransform();
    Quaternion parent = t.Parent() ? t.Parent()->Rotation() : Quaternion::Identity();
    // The wanted rotation is the parent's plus the Y turn alone, so any tilt of the object's own
    // is eased away as well.
    Quaternion wanted = parent * Quaternion::AngleAxis(targetYRotation, Vector3::Up());
    Quaternion current = t.Rotation();
    // A quaternion and its negative are the same rotation; the absolute value picks the shorter
    // way round.
    float dot = std::fabs(Quaternion::Dot(wanted, current));
    // The angle between the two in degrees: a dot of 0.7071 gives 90. Almost equal rotations count
    // as 0.
    float a =
        dot > 0.999999f ? 0.0f : 2.0f * engine::Mathf::Acos(std::min(dot, 1.0f)) * engine::Mathf::kRad2Deg;
    currentAngularSpeed = engine::Mathf::Clamp(currentAngularSpeed + a, -angularSpeed, angularSpeed);
    // The last argument is a share of the remaining arc: 5 at a frame of 0.02 s is 0.1, so a gap
    // of 90 degrees closes by 9.
    t.SetRotation(Quaternion::Slerp(current, wanted, currentAngularSpeed * Dt(*this)));
}
