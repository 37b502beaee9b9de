#pragma once
// The hold-to-confirm fill of an operation zone: while the keeper stands in
// the zone its circle fills over 1 s (ease in-quart) and the zone's action
// runs when it is full; leaving drains the circle to empty over 0.5 s (ease
// out-quint) and runs the zone's cancel step at once. One HoldFill owns one
// tween handle, so a new start or cancel always replaces what it ran before.
// All times are seconds of scaled game time.
#include "engine/tween/Tween.h"
#include "engine/widgets/Image.h"

class HoldFill {
public:
    static constexpr float kFillSeconds = 1.0f;
    static constexpr float kDrainSeconds = 0.5f;

    // Kills whatever this fill ran before (its completion never runs) and,
    // if it ran anything, empties `image`; then fills `image` from 0 to 1.
    // `onFull` runs when the image is full. Always returns true.
    bool Start(engine::Image& image, engine::TweenCallback onFull);
    // Kills the running fill or drain, drains `image` from its current fill
    // to 0, and runs `onCancel` at once.
    void Cancel(engine::Image& image, const engine::TweenCallback& onCancel);

    // The fill or drain this helper ran last (it may have ended).
    const engine::TweenHandle& Handle() const { return tween_; }
    // A fill or drain is running.
    bool IsRunning() const { return tween_.IsActive(); }

private:
    engine::TweenHandle tween_;
};
