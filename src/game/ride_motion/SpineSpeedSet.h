#pragma once
// Glides its object back and forth along the whole spline path of the
// follower on the same object, 4.5 s per pass with in-out-cubic easing, from
// creation on and for as long as the object exists.
#include "engine/runtime/Component.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class SplineFollower;
}  // namespace engine

class SpineSpeedSet : public engine::Behaviour {
    PARK_COMPONENT(SpineSpeedSet, engine::Behaviour)

public:
    // The follower on this object, taken at creation.
    engine::Ref<engine::SplineFollower> follower;

    static void RegisterFields(engine::TypeBuilder<SpineSpeedSet>& t);

    void Awake() override;

    static constexpr float kPassSeconds = 4.5f;

private:
    engine::TweenHandle glide_;
};
