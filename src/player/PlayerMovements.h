#pragma once
// The park keeper's movement: the on-screen stick sets the keeper's velocity
// every physics step and turns the keeper; every frame the run animation
// follows the keeper's speed. Other parts freeze and release the keeper
// through SetMove.
#include "core/MonoSingleton.h"
#include "platform/core/Object.h"

namespace engine {
class Animator;
class Joystick;
class Rigidbody;
class VirtualCamera;
}  // namespace engine

class PlayerMovements : public MonoSingleton<PlayerMovements> {
    PARK_COMPONENT(PlayerMovements, MonoSingleton<PlayerMovements>)

public:
    // Movement gain: velocity = stick x speed x physics step (seconds).
    float speed = 0.0f;
    // Turning rate, degrees per second.
    float leftRightSpeed = 0.0f;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::Joystick> joyStick;
    engine::Ref<engine::Transform> textObj;
    engine::Ref<engine::VirtualCamera> cmMain;
    engine::Ref<engine::VirtualCamera> cmOverview;
    // The intro camera, switched off when control starts.
    engine::Ref<engine::GameObject> camIntro;
    // Found on the keeper's own object at start.
    engine::Ref<engine::Rigidbody> playerRigid;
    bool isMove = true;

    static void RegisterFields(engine::TypeBuilder<PlayerMovements>& t);

    // Whether the keeper may move; freezing also stops the run animation.
    void SetMove(bool val);

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    // Seconds of game time between the first frame and the keeper's control.
    static constexpr float kStartHold = 0.25f;

private:
    // Keys or a controller steered the keeper in the last frame.
    bool steered_ = false;
};
