/*
 * Turns progress x, running from 0 to 1, into the eased fraction for a chosen curve. EaseValue
 * picks the formula and calls the helpers, which hold no state between calls. A curve starts at 0
 * and ends at 1, except a flash with an even count, which ends back at 0; elastic and back curves
 * also leave that range on the way. The shape argument differs by family: amplitude for elastic,
 * overshoot for back, number of legs for flash.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/runtime/Math.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

float Pow(float x, int n) {
    float r = 1.0f;
    for (int i = 0; i < n; ++i) r *= x;
    return r;
}

float InPower(float x, int n) {
    return Pow(x, n);
}
float OutPower(float x, int n) {
    return 1.0f - Pow(1.0f - x, n);
}
// Two halves that meet at 0.5 in the middle: with n = 2, x = 0.25 gives 2 * 0.0625 = 0.125 and x =
// 0.75 gives 1 - 0.25 * 0.5 = 0.875.
float InOutPower(float x, int n) {
    if (x < 0.5f) return Pow(2.0f, n - 1) * Pow(x, n);
    return 1.0f - Pow(2.0f - 2.0f * x, n) * 0.5f;
}

// Four parabolas of the same steepness. Because kN equals kD squared, each one reaches 1 where the
// next begins: at x = 1 / 2.75 the first gives 1, and the second gives 7.5625 * (0.5 / 2.75)^2 +
// 0.75 = 1. The added constants are the low points of the rebounds.
float OutBounce(float x) {
    constexpr float kN = 7.5625f;
    constexpr float kD = 2.75f;
    if (x < 1.0f / kD) return kN * x * x;
    if (x < 2.0f / kD) {
        x -= 1.5f / kD;
        return kN * x * x + 0.75f;
    }
    if (x < 2.5f / kD) {
        x -= 2.25f / kD;
        return kN * x * x + 0.9375f;
    }
    x -= 2.625f / kD;
    return kN * x * x + 0.984375f;
}

// Elastic around the end value: amplitude a (>= 1), period p in tween fractions.
float ElasticShape(float a, float p, float& s) {
    if (a < 1.0f) a = 1.0f;
    // s shifts the sine so that a * sin(-s * 2pi / p) is -1, which lets the curves meet their end
    // values whatever the amplitude. For a = 1 that is a quarter period; for a = 2, asin(0.5)
    // gives p / 12. Raising a to at least 1 first keeps 1 / a inside the domain of asin.
    s = (a == 1.0f) ? p / 4.0f : p / kTwoPi * Mathf::Asin(1.0f / a);
    return a;
}

float InElastic(float x, float a, float p) {
    // The decay factor is still 2^-10 at the far end, so both ends are returned outright.
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    float s;
    a = ElasticShape(a, p, s);
    float u = x - 1.0f;
    return -(a * Mathf::Exp2(10.0f * u) * Mathf::Sin((u - s) * kTwoPi / p));
}

float OutElastic(float x, float a, float p) {
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    float s;
    a = ElasticShape(a, p, s);
    return a * Mathf::Exp2(-10.0f * x) * Mathf::Sin((x - s) * kTwoPi / p) + 1.0f;
}

float InOutElastic(float x, float a, float p) {
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return 1.0f;
    float s;
    a = ElasticShape(a, p, s);
    // u runs from -1 to 1; at u = 0 both branches give 0.5, since a * wave is -1 there.
    float u = 2.0f * x - 1.0f;
    float wave = Mathf::Sin((u - s) * kTwoPi / p);
    if (u < 0.0f) return -0.5f * a * Mathf::Exp2(10.0f * u) * wave;
    return 0.5f * a * Mathf::Exp2(-10.0f * u) * wave + 1.0f;
}

// Flash: `count` legs of equal length, alternating up (0 -> 1) and down
// (1 -> 0); each leg is shaped by `leg` (0 linear, 1 in, 2 out, 3 in-out).
float FlashValue(float x, float countIn, int leg) {
    int count = countIn == kEaseDefaultParameter ? 3 : static_cast<int>(std::lround(countIn));
    if (count < 1) count = 1;
    if (x <= 0.0f) return 0.0f;
    if (x >= 1.0f) return (count % 2 == 1) ? 1.0f : 0.0f;
    // With three legs, x = 0.4 scales to 1.2: leg 1, 0.2 of the way through. Odd legs run down, so
    // the linear result is 0.8.
    float scaled = x * static_cast<float>(count);
    int index = static_cast<int>(scaled);
    // Rounding can lift the product to count itself when x is just under 1; stay on the last leg.
    if (index >= count) index = count - 1;
    float local = scaled - static_cast<float>(index);
    float shaped = local;
    switch (leg) {
        case 1:
            shaped = local * local;
            break;
        case 2:
            shaped = 1.0f - (1.0f - local) * (1.0f - local);
            break;
        case 3:
            shaped = InOutPower(local, 2);
            break;
        default:
            break;
    }
    return (index % 2 == 0) ? shaped : 1.0f - shaped;
}

}  // namespace

float EaseValue(Ease ease, float x, float shape, float period) {
    const bool defaultShape = shape == kEaseDefaultParameter;
    switch (ease) {
        case Ease::Linear:
            return x;
        case Ease::InSine:
            return 1.0f - Mathf::Cos(x * kHalfPi);
        case Ease::OutSine:
            return Mathf::Sin(x * kHalfPi);
        case Ease::InOutSine:
            return -(Mathf::Cos(kPi * x) - 1.0f) * 0.5f;
        case Ease::InQuad:
            return InPower(x, 2);
        // Unset and Custom have no formula here and evaluate as OutQuad.
        case Ease::Unset:
        case Ease::Custom:
        case Ease::OutQuad:
            return OutPower(x, 2);
        case Ease::InOutQuad:
            return InOutPower(x, 2);
        case Ease::InCubic:
            return InPower(x, 3);
        case Ease::OutCubic:
            return OutPower(x, 3);
        case Ease::InOutCubic:
            return InOutPower(x, 3);
        case Ease::InQuart:
            return InPower(x, 4);
        case Ease::OutQuart:
            return OutPower(x, 4);
        case Ease::InOutQuart:
            return InOutPower(x, 4);
        case Ease::InQuint:
            return InPower(x, 5);
        case Ease::OutQuint:
            return OutPower(x, 5);
        case Ease::InOutQuint:
            return InOutPower(x, 5);
        case Ease::InExpo:
            return x <= 0.0f ? 0.0f : Mathf::Exp2(10.0f * x - 10.0f);
        case Ease::OutExpo:
            return x >= 1.0f ? 1.0f : 1.0f - Mathf::Exp2(-10.0f * x);
        case Ease::InOutExpo:
            if (x <= 0.0f) return 0.0f;
            if (x >= 1.0f) return 1.0f;
            return x < 0.5f ? Mathf::Exp2(20.0f * x - 10.0f) * 0.5f
                            : (2.0f - Mathf::Exp2(-20.0f * x + 10.0f)) * 0.5f;
        case Ease::InCirc:
            // fmax keeps the root's argument from going negative when x strays outside 0 to 1.
            return 1.0f - std::sqrt(std::fmax(0.0f, 1.0f - x * x));
        case Ease::OutCirc:
            return std::sqrt(std::fmax(0.0f, 1.0f - (x - 1.0f) * (x - 1.0f)));
        case Ease::InOutCirc:
            if (x < 0.5f) return (1.0f - std::sqrt(std::fmax(0.0f, 1.0f - 4.0f * x * x))) * 0.5f;
            return (std::sqrt(std::fmax(0.0f, 1.0f - (2.0f - 2.0f * x) * (2.0f - 2.0f * x))) + 1.0f) * 0.5f;
        case Ease::InElastic:
            // A period of zero or less selects the default, so the helper does not divide by zero.
            return InElastic(x, defaultShape ? 1.0f : shape, period > 0.0f ? period : 0.3f);
        case Ease::OutElastic:
            return OutElastic(x, defaultShape ? 1.0f : shape, period > 0.0f ? period : 0.3f);
        case Ease::InOutElastic:
            return InOutElastic(x, defaultShape ? 1.0f : shape, period > 0.0f ? period : 0.45f);
        case Ease::InBack: {
            // The default makes the curve dip to about -0.1 near x = 0.42 before it climbs.
            float s = defaultShape ? 1.70158f : shape;
            return x * x * ((s + 1.0f) * x - s);
        }
        case Ease::OutBack: {
            float s = defaultShape ? 1.70158f : shape;
            float u = x - 1.0f;
            return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            // Each half is drawn at half height, so the overshoot is enlarged to keep the default
            // dip near 0.1.
            float s = (defaultShape ? 1.70158f : shape) * 1.525f;
            float u = 2.0f * x;
            if (u < 1.0f) return u * u * ((s + 1.0f) * u - s) * 0.5f;
            u -= 2.0f;
            return (u * u * ((s + 1.0f) * u + s) + 2.0f) * 0.5f;
        }
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - x);
        case Ease::OutBounce:
            return OutBounce(x);
        case Ease::InOutBounce:
            return x < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * x)) * 0.5f
                            : (1.0f + OutBounce(2.0f * x - 1.0f)) * 0.5f;
        case Ease::Flash:
            return FlashValue(x, shape, 0);
        case Ease::InFlash:
            return FlashValue(x, shape, 1);
        case Ease::OutFlash:
            return FlashValue(x, shape, 2);
        case Ease::InOutFlash:
            return FlashValue(x, shape, 3);
    }
    // Reached only for a value with no case above; treated as linear.
    return x;
}

const std::vector<std::string>& EaseNames() {
    static const std::vector<std::string> names{
        "Unset",      "Linear",    "InSine",     "OutSine",     "InOutSine",    "InQuad",    "OutQuad",
        "InOutQuad",  "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart",
        "InQuint",    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",      "InOutExpo", "InCirc",
        "OutCirc",    "InOutCirc", "InElastic",  "OutElastic",  "InOutElastic", "InBack",    "OutBack",
        "InOutBack",  "InBounce",  "OutBounce",  "InOutBounce", "Flash",        "InFlash",   "OutFlash",
        "InOutFlash", "Custom"};
    return names;
}

}  // namespace engine
