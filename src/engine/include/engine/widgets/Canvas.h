#pragma once
// A root of interface widgets: screen space (laid out against a reference
// resolution and scaled with the screen) or world space on an object (zone
// fill circles, price labels).
#include <cstdint>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

enum class CanvasRenderMode { ScreenSpace = 0, WorldSpace = 1 };

// What a world-space canvas is to the screen's label layout. A label is drawn
// over the scene (no ride or tree hides it), takes a box of the screen that
// no later label covers (a later one is lifted above it), and turns
// see-through while the camera's target stands behind it.
enum class CanvasLabel {
    None = 0,  // part of the world, depth tested (rings and fills on the ground)
    Anchored,  // stays where it is unless an earlier label holds its place (prices, stats)
    Floating,  // gives way first (mood pictures, passing figures, cash labels)
};

// A screen-space widget that world labels keep clear of while it shows (a
// notice, the balance, a goal pointer): a label it would cover moves out
// from under it, down from one in the screen's upper half, up from one in
// its lower half.
class LabelFreeArea final : public Component {
    PARK_COMPONENT(LabelFreeArea, Component)

public:
    static void RegisterFields(TypeBuilder<LabelFreeArea>&) {}
};

class Canvas final : public Behaviour {
    PARK_COMPONENT(Canvas, Behaviour)

public:
    Canvas() { ++generation_; }
    ~Canvas() override { ++generation_; }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    // Changes whenever a canvas is made or destroyed, in any world.
    static uint64_t Generation() { return generation_; }

    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
    Vector2 referenceResolution{1080, 1920};
    // 0 = match width, 1 = match height (log-space blend between the two).
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;
    // World space: world units per canvas unit.
    float worldScale = 0.01f;
    // World space: turn to face the camera each frame (labels).
    bool faceCamera = false;
    // World space: its place in the label layout. For a label lying on the
    // ground only its texts count as its box; one facing the camera counts whole.
    CanvasLabel label = CanvasLabel::None;
    static void RegisterFields(TypeBuilder<Canvas>& t);

    // World space, kept by the renderer: how opaque the label was last drawn
    // (it fades while the camera's target stands behind it).
    mutable float drawnOpacity = 1.0f;

    // Canvas units to screen pixels (screen space).
    float ScaleFactor() const;

private:
    static inline uint64_t generation_ = 0;
};

}  // namespace engine
