#pragma once
// A keyframe curve with tangents (cubic Hermite between keys), as scene data
// gives it for custom eases and tuning curves.
#include <cstddef>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
public:
    std::vector<Keyframe> keys;
    bool operator==(const AnimationCurve&) const = default;
    // Value at time t; clamps outside the first and last keys.
    float Evaluate(float t) const;
    bool Empty() const { return keys.empty(); }
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
};

}  // namespace engine
