#pragma once
// Easing curves of the tween engine. The integer order of Ease is part of the
// scene format (scene files store eases as numbers): unset 0, linear 1, then
// in, out and in-out for sine, quad, cubic, quart, quint, expo, circ,
// elastic, back and bounce, then the four flash curves. Custom marks a tween
// eased by a keyframe curve from scene data.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

enum class Ease : uint8_t {
    Unset = 0,
    Linear = 1,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
    Custom,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::Custom) + 1;
// What an unset ease means: out-quad.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Marks "use the curve's own default" for the shaping parameter below.
inline constexpr float kEaseDefaultParameter = -1.0e30f;

// Eased fraction at x in [0, 1] (the result may leave [0, 1] for elastic and
// back). `shape` is the overshoot of back curves (default 1.70158), the
// amplitude of elastic curves (default 1, never below 1) and the number of
// flashes of flash curves (default 3; an even count ends where it started).
// `period` is the elastic period as a fraction of the tween (default 0.3,
// 0.45 for in-out) and unused elsewhere. Custom and Unset read as out-quad.
float EaseValue(Ease ease, float x, float shape = kEaseDefaultParameter, float period = 0.0f);

// The same for the plain eases, inlined for the per-frame loop; the rest call
// EaseValue with their default shapes.
inline float EaseValueInline(Ease ease, float x) {
    switch (ease) {
        case Ease::Linear:
            return x;
        case Ease::InQuad:
            return x * x;
        case Ease::OutQuad:
            return x * (2.0f - x);
        case Ease::InCubic:
            return x * x * x;
        case Ease::OutCubic: {
            float u = 1.0f - x;
            return 1.0f - u * u * u;
        }
        case Ease::InQuart:
            return (x * x) * (x * x);
        case Ease::OutQuart: {
            float u = 1.0f - x;
            return 1.0f - (u * u) * (u * u);
        }
        default:
            return EaseValue(ease, x);
    }
}

// Scene names of the eases in value order ("Unset", "Linear", "InSine", ...).
const std::vector<std::string>& EaseNames();

}  // namespace engine
