#pragma once
// Layout of an interface widget inside its parent's rectangle. The widget's
// pivot sits at the anchor reference point plus the transform's local
// position (x, y), in canvas units; anchors are fractions of the parent rect.
// The transform's local rotation and scale turn and scale the widget about
// its pivot, so rotation and scale tweens work on widgets as on any object.
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
    bool Contains(Vector2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

class Canvas;

class RectTransform final : public Component {
    PARK_COMPONENT(RectTransform, Component)

public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    static void RegisterFields(TypeBuilder<RectTransform>& t);

    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 p);
    // The rectangle in its canvas's units (scale and rotation not applied).
    Rect CanvasRect() const;
    // For screen-space canvases: the rectangle in screen pixels (bottom-left
    // origin), with the local scales of the widget and its parents applied.
    Rect ScreenRect() const;
    // The rectangle in canvas units with the local scales of the widget and
    // of every parent up to the canvas applied, each about its own pivot (a
    // scaled parent moves its children towards its pivot as well as
    // shrinking them).
    Rect ScaledCanvasRect() const;
    Canvas* RootCanvas() const;
};

}  // namespace engine
