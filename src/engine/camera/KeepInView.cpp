#include "camera/KeepInView.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/Transform.h"

namespace engine {

PARK_REGISTER_COMPONENT(KeepInView);

void KeepInView::RegisterFields(TypeBuilder<KeepInView>& t) {
    PARK_FIELD(t, target).Required();
    PARK_FIELD(t, targetOffset);
    PARK_FIELD(t, radius).Range(0.0, 10.0);
    PARK_FIELD(t, halfHeight).Range(0.0, 100.0);
    PARK_FIELD(t, seeThroughAlpha).Range(0.0, 1.0);
    PARK_FIELD(t, fadeSeconds).Range(0.0, 10.0);
}

bool KeepInView::Blocks(const float model[16], Vector3 half, Vector3 eye, Vector3 point, float radius) {
    // Into the box's own space, one axis at a time: the columns are the
    // box's axes times their scales, so a dot product over the squared
    // length gives the coordinate in unscaled units.
    const Vector3 fromOrigin{eye.x - model[12], eye.y - model[13], eye.z - model[14]};
    const Vector3 toOrigin{point.x - model[12], point.y - model[13], point.z - model[14]};
    const float halves[3] = {half.x, half.y, half.z};
    float enter = 0.0f, leave = 1.0f;  // the part of the segment inside every slab so far
    for (int axis = 0; axis < 3; ++axis) {
        const size_t c = static_cast<size_t>(axis) * 4;
        const Vector3 column{model[c], model[c + 1], model[c + 2]};
        const float length2 = column.SqrMagnitude();
        if (length2 < 1e-12f) return false;  // flattened to nothing: it hides nothing
        const float a = Vector3::Dot(column, fromOrigin) / length2;
        const float b = Vector3::Dot(column, toOrigin) / length2;
        // The box grown by the radius, in this axis's unscaled units.
        const float h = halves[axis] + radius / std::sqrt(length2);
        const float d = b - a;
        if (std::fabs(d) < 1e-9f) {
            if (a < -h || a > h) return false;
            continue;
        }
        float t0 = (-h - a) / d, t1 = (h - a) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) return false;
    }
    return true;
}

float KeepInView::Fade(float opacity, bool inTheWay, float seconds, float floor) const {
    const float goal = inTheWay ? std::max(seeThroughAlpha, floor) : 1.0f;
    if (fadeSeconds <= 0.0f) return goal;
    const float step = (1.0f - seeThroughAlpha) * seconds / fadeSeconds;
    return opacity < goal ? std::min(goal, opacity + step) : std::max(goal, opacity - step);
}

}  // namespace engine
