#pragma once
// A banknote flying to the heads-up money icon. Cash piles and chests send
// their banknotes with Move; each frame the banknote heads for the point
// 5 world units in front of the main camera under the icon, so it follows
// the camera as it moves, leaving its trail (a particle effect of its own)
// on the way.
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class ParticleSystem;
}

class MoneyObjMove : public engine::Behaviour {
    PARK_COMPONENT(MoneyObjMove, engine::Behaviour)

public:
    // Flying toward the money icon.
    bool isMove = false;
    // Give the object back to the money pool on arrival.
    bool isReturnToPool = true;
    // Sparkles behind the banknote while it flies (optional).
    engine::Ref<engine::ParticleSystem> trail;
    static void RegisterFields(engine::TypeBuilder<MoneyObjMove>& t);

    // Starts the flight; `isPool` decides whether it returns to the pool on
    // arrival. It shrinks to 0.21 on the way (after a 0.33 s delay).
    void Move(bool isPool);
    void Update() override;

    // The flight target this frame: the icon's screen point taken 5 units in
    // front of the main camera. False when there is no camera or icon.
    static bool IconTarget(engine::Vector3& target);

    static constexpr float kSpeed = 17.0f;          // world units per second
    static constexpr float kDepth = 5.0f;           // world units in front of the camera
    static constexpr float kRestingScale = 0.7f;    // scale on a pile and after arrival
    static constexpr float kFlightScale = 0.21f;    // scale reached in flight
    static constexpr float kShrinkSeconds = 0.45f;  // shrink duration
    static constexpr float kShrinkDelay = 0.33f;    // seconds before shrinking

private:
    engine::TweenHandle shrink_;
};
