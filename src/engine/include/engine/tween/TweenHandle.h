#pragma once
// A handle to one tween of the tween engine (see Tween.h for how to start
// tweens). Handles are small values: keep one in a field, test IsActive() to
// see whether its tween still runs, Kill() it. A handle to a finished, killed
// or never-started tween is inert: every operation on it does nothing.
// The setters return the handle, so settings chain after the start call.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/runtime/AnimationCurve.h"
#include "engine/tween/Ease.h"
#include "engine/tween/SmallFunction.h"

namespace engine {

class Object;

// How a tween repeats. Restart jumps back to the start value; Yoyo plays
// forwards and backwards, each direction counting as one loop; Incremental
// adds the change again on every loop.
enum class LoopType : uint8_t { Restart = 0, Yoyo = 1, Incremental = 2 };

// How a rotation tween reads its Euler-angle target. Fast takes the shortest
// way (within 360 degrees); FastBeyond360 turns through the full angles (720
// is two turns); WorldAxisAdd and LocalAxisAdd add the angles to the current
// rotation about the world (parent) or the object's own axes.
enum class RotateMode : uint8_t { Fast = 0, FastBeyond360 = 1, WorldAxisAdd = 2, LocalAxisAdd = 3 };

// Axis a look-at rotation may turn about (None: free).
enum class AxisConstraint : uint8_t { None = 0, X = 1, Y = 2, Z = 3 };

// Scene names of the loop kinds and rotate modes, in value order.
const std::vector<std::string>& LoopTypeNames();
const std::vector<std::string>& RotateModeNames();

using TweenCallback = SmallFunction<void()>;

class TweenHandle {
public:
    TweenHandle() = default;

    // ---- state -----------------------------------------------------------
    // Still running (possibly paused or waiting for its delay).
    bool IsActive() const;
    // Active and not paused.
    bool IsPlaying() const;
    float TimeScale() const;
    // Forget the tween (does not kill it).
    void Reset() {
        system_ = 0;
        index_ = 0;
        generation_ = 0;
    }
    bool WasSet() const { return system_ != 0; }

    // ---- control ---------------------------------------------------------
    // Stops the tween where it is; its completion never runs. Safe to call on
    // a dead tween.
    void Kill() const;
    // Jumps to the end value, runs the update, step and completion
    // callbacks, and ends the tween (endless tweens end after one loop).
    void Complete() const;
    void Pause() const;
    void Play() const;

    // ---- settings (chain them after the start call) ----------------------
    TweenHandle SetEase(Ease ease, float shape = kEaseDefaultParameter, float period = 0.0f) const;
    // Eased by a keyframe curve: x in [0, 1] maps onto the curve's key range.
    TweenHandle SetEase(const AnimationCurve& curve) const;
    // Seconds (of the tween's clock) before it starts; start values are read
    // when the delay ends.
    TweenHandle SetDelay(float seconds) const;
    // loops: number of loops, -1 endless; 0 and 1 both play once.
    TweenHandle SetLoops(int loops, LoopType type = LoopType::Restart) const;
    // The end value is an offset from the start value.
    TweenHandle SetRelative(bool relative = true) const;
    // Unscaled tweens run on the real frame time and ignore the game's time
    // scale.
    TweenHandle SetUnscaled(bool unscaled = true) const;
    // The tween's own speed factor; may change while it runs.
    TweenHandle SetTimeScale(float scale) const;
    // Binds the tween to an object: it dies quietly once the object is
    // destroyed. Tweens of transforms and widgets are bound to them already.
    TweenHandle SetLink(const Object& object) const;
    TweenHandle OnUpdate(TweenCallback callback) const;
    TweenHandle OnStepComplete(TweenCallback callback) const;
    TweenHandle OnComplete(TweenCallback callback) const;

    bool operator==(const TweenHandle&) const = default;

private:
    friend class TweenSystem;
    TweenHandle(uint32_t system, uint32_t index, uint32_t generation)
        : system_(system), index_(index), generation_(generation) {}
    uint32_t system_ = 0;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
