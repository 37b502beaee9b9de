#pragma once
// A root of interface widgets: screen space (laid out against a reference
// resolution and scaled with the screen) or world space on an object (zone
// fill circles, price labels).
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

enum class CanvasRenderMode { ScreenSpace = 0, WorldSpace = 1 };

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
    static void RegisterFields(TypeBuilder<Canvas>& t);

    // Canvas units to screen pixels (screen space).
    float ScaleFactor() const;

private:
    static inline uint64_t generation_ = 0;
};

}  // namespace engine
