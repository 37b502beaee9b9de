#pragma once
// Keeps what the player steers in view: whatever stands between the camera
// and `target` is drawn see-through while it does, fading out and back in,
// so a tent roof, a tree crown or a passing visitor never hides the keeper.
// It sits on any object of the scene (the main camera's, by custom); the
// renderer reads it every drawn frame and applies the rule to every mesh and
// figure except the target's own. Nothing of it runs headless.
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {

class Transform;

class KeepInView final : public Behaviour {
    PARK_COMPONENT(KeepInView, Behaviour)

public:
    // What must stay in view; its children are never faded.
    Ref<Transform> target;
    // The point of the target the sight line runs to, in the target's own
    // space (world units; the keeper's origin is the middle of its body).
    Vector3 targetOffset{0, 0, 0};
    // How far round the sight line things count as in the way (world units):
    // about the target's half width, so its whole body shows.
    float radius = 0.5f;
    // Half the target's height about its point (world units): what of it a
    // label standing in front covers counts up to there (0: a ball of
    // `radius`).
    float halfHeight = 0.0f;
    // Opacity of what is in the way, 0..1.
    float seeThroughAlpha = 0.3f;
    // Seconds of real time a fade out or back in takes.
    float fadeSeconds = 0.2f;
    static void RegisterFields(TypeBuilder<KeepInView>& t);

    // Whether a box comes within `radius` of the segment from `eye` to
    // `point`. The box is centred on its own origin with half sizes `half`
    // and carried into the world by `model` (column-major, rotation and
    // scale without shear, as the renderer's matrices are).
    static bool Blocks(const float model[16], Vector3 half, Vector3 eye, Vector3 point, float radius);

    // The next opacity of something drawn at `opacity` that is (or is not)
    // in the way, `seconds` of real time after it was last drawn; one in the
    // way goes no lower than `floor` (nor than seeThroughAlpha).
    float Fade(float opacity, bool inTheWay, float seconds, float floor = 0.0f) const;
};

}  // namespace engine
