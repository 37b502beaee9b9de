/*
 * Ties a looping tween to the spline follower once, at creation, so the motion needs no per-frame
 * method here; without a follower no tween is started.
 */
#include "ride_motion/SpineSpeedSet.h"

#include "engine/runtime/GameObject.h"
#include "engine/spline/SplinePath.h"
#include "engine/tween/Tween.h"

PARK_REGISTER_COMPONENT(SpineSpeedSet);

void SpineSpeedSet::RegisterFields(engine::TypeBuilder<SpineSpeedSet>& t) {
    PARK_FIELD(t, follower);
}

void SpineSpeedSet::Awake() {
    follower = GetComponent<engine::SplineFollower>();
    if (!follower) return;
    engine::Ref<engine::SplineFollower> f = follower;
    // Endless yoyo: start to end, end to start, each pass easing in and out.
    glide_ = engine::Tween::Float(0.0f, 1.0f, kPassSeconds,
                                  [f](float v) {
                                      // The lambda keeps its own reference and tests it at each
                                      // step, because the follower may be gone while the tween
                                      // still runs.
                                      if (f) f->SetPercent(v, false);
                                  })
                 .SetEase(engine::Ease::InOutCubic)
                 .SetLoops(-1, engine::LoopType::Yoyo)
                 .SetLink(GetGameObject());
}
