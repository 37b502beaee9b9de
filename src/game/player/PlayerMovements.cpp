#include "player/PlayerMovements.h"

#include <cmath>

#include "core/ExtensionMethods.h"
#include "engine/animation/Animator.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/GameObject.h"

PARK_REGISTER_COMPONENT(PlayerMovements);

void PlayerMovements::RegisterFields(engine::TypeBuilder<PlayerMovements>& t) {
    PARK_FIELD(t, speed);
    PARK_FIELD(t, leftRightSpeed);
    PARK_FIELD(t, anim);
    PARK_FIELD(t, joyStick);
    PARK_FIELD(t, textObj);
    PARK_FIELD(t, cmMain);
    PARK_FIELD(t, cmOverview);
    PARK_FIELD(t, camIntro);
    PARK_FIELD(t, playerRigid);
    PARK_FIELD(t, isMove);
}

void PlayerMovements::SetMove(bool val, MoveHold reason) {
    const auto bit = static_cast<std::uint8_t>(1U << static_cast<unsigned>(reason));
    holds_ = val ? static_cast<std::uint8_t>(holds_ & ~bit) : static_cast<std::uint8_t>(holds_ | bit);
    isMove = holds_ == 0;
    if (!val && anim) anim->SetBool("IsRun", false);
}

void PlayerMovements::Start() {
    playerRigid = GetComponent<engine::Rigidbody>();
    SetMove(false, MoveHold::Intro);
    // A short hold while the intro camera hands over to the main one.
    ExtensionMethods::Wait(
        *this,
        [this] {
            SetMove(true, MoveHold::Intro);
            if (camIntro) camIntro->SetActive(false);
        },
        kStartHold);
}

void PlayerMovements::FixedUpdate() {
    engine::Rigidbody* body = playerRigid.Get();
    if (!body) return;
    if (!isMove) {
        ExtensionMethods::ZeroVelocity(*body);
        return;
    }
    float h = joyStick ? joyStick->Horizontal() : 0.0f;
    float v = joyStick ? joyStick->Vertical() : 0.0f;
    float dt = GetWorld().GetTime().fixedDeltaTime;
    body->SetVelocity({h * speed * dt, 0.0f, v * speed * dt});

    // The keeper model faces away from its travel direction, so it looks
    // along the reversed stick.
    engine::Vector3 look{-h, 0.0f, -v};
    if (std::sqrt(h * h + v * v) > 0.0f && look.SqrMagnitude() >= 1e-10f) {
        engine::Transform& t = GetTransform();
        engine::Quaternion target = engine::Quaternion::LookRotation(look, engine::Vector3::Up());
        t.SetRotation(engine::Quaternion::RotateTowards(t.Rotation(), target, leftRightSpeed * dt));
    }
}

void PlayerMovements::Update() {
    if (!isMove) return;
    engine::Rigidbody* body = playerRigid.Get();
    if (!body) return;
    // Keys and a controller's stick steer without the pointer held; they
    // run the keeper by the same thresholds as a thumb on the screen.
    const bool steeredOtherwise =
        !engine::Input::GetPointer() && joyStick && joyStick->Direction().Magnitude() > 0.0f;
    const bool released = engine::Input::GetPointerUp();
    if (engine::Input::GetPointer() || (steeredOtherwise && !released)) {
        float s = body->Velocity().Magnitude();
        if (anim) {
            anim->SetFloat("RunSpeed", s > 0.4f ? s : 1.0f);
            anim->SetBool("IsRun", s > 0.3f);
        }
    } else if (released) {
        ExtensionMethods::ZeroVelocity(*body);
        if (anim) anim->SetBool("IsRun", false);
    } else if (steered_) {
        // The keys let go: the stick is centred, the keeper stops.
        if (anim) anim->SetBool("IsRun", false);
    }
    steered_ = steeredOtherwise;
}
