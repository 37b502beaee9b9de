#pragma once
// An interface image: a colour, a sprite by name (drawn procedurally by the
// renderer) and a fill amount for radial and linear fills.
#include <string>

#include "engine/widgets/Graphic.h"

namespace engine {

enum class ImageType { Simple = 0, Filled = 1 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };

class Image final : public Graphic {
    PARK_COMPONENT(Image, Graphic)

public:
    std::string sprite = "box";  // "circle", "ring", "box", "rounded", "money", "hand", "gear", "arrow", ...
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    // Radial: 0 bottom, 1 right, 2 top, 3 left. Linear: 0 left/bottom, 1 right/top.
    int fillOrigin = 2;
    bool fillClockwise = true;
    float fillAmount = 1.0f;
    static void RegisterFields(TypeBuilder<Image>& t);

    float FillAmount() const { return fillAmount; }
    void SetFillAmount(float v) { fillAmount = Mathf::Clamp01(v); }
};

// A world sprite (icons on the ground, emoji bubbles).
class SpriteRenderer final : public Graphic {
    PARK_COMPONENT(SpriteRenderer, Graphic)

public:
    std::string sprite = "circle";
    Vector2 size{1, 1};  // world units
    static void RegisterFields(TypeBuilder<SpriteRenderer>& t);
};

}  // namespace engine
