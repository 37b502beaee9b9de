#pragma once
// The park keeper's movement: the on-screen stick sets the keeper's velocity
// every physics step and turns the keeper; every frame the run animation
// follows the keeper's speed. Other parts freeze and release the keeper
// through SetMove, each for a reason of its own: the keeper moves only when
// no reason holds him.
#include <cstdint>

#include "core/MonoSingleton.h"
#include "engine/runtime/Object.h"

namespace engine {
class Animator;
class Joystick;
class Rigidbody;
class VirtualCamera;
}  // namespace engine

// Why the keeper is held still.
enum class MoveHold : std::uint8_t {
    Intro,     // the first quarter second, while the intro camera hands over
    Overview,  // the overview camera shows the park
    Tutorial,  // the first tutorial shows
    Ride,      // the keeper rides a ride he started
};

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
    bool isMove = true;  // no reason holds the keeper

    static void RegisterFields(engine::TypeBuilder<PlayerMovements>& t);

    // Releases (true) or holds (false) the keeper for one reason; holding
    // also stops the run animation. Releasing a reason that does not hold
    // him changes nothing.
    void SetMove(bool val, MoveHold reason);

    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    // Seconds of game time between the first frame and the keeper's control.
    static constexpr float kStartHold = 0.25f;

private:
    std::uint8_t holds_ = 0;  // one bit per MoveHold
    // Keys or a controller steered the keeper in the last frame.
    bool steered_ = false;
};
