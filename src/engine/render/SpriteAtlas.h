#pragma once
// The interface atlas: one RGBA image holding the procedural sprites (drawn
// at start, no image files) and the font's glyphs, uploaded as one texture
// so the whole interface pass is a single draw. Sprites are drawn white or in
// their own colours (stored premultiplied by alpha); the item colour tints them.
//
// Sprites: "white", "box", "circle", "ring", "rounded", "blob" (soft shadow),
// "money" (a banknote), "hand" (a pointing hand), "gear", "arrow" (up),
// "arrow_down", "arrow_left", "arrow_right", "heart", "smile", "star".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/DrawList.h"

namespace engine {

struct AtlasRect {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates, v down the image
};

class SpriteAtlas {
public:
    static constexpr int kSize = 1024;  // pixels per side
    static constexpr int kSpriteSize = 128;

    SpriteAtlas();

    // The handle of a sprite by name; kWhiteSprite for an unknown name.
    SpriteHandle Find(std::string_view name) const;
    const AtlasRect& Rect(SpriteHandle sprite) const {
        return rects_[sprite.Value() < rects_.size() ? sprite.Value() : 0];
    }

    // Reserves a w x h pixel area (with a clear border); false when full.
    bool Allocate(int w, int h, int& x, int& y);
    AtlasRect RectOf(int x, int y, int w, int h) const;
    uint8_t* Pixel(int x, int y) {
        return &pixels_[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
    }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

private:
    void DrawSprites();
    std::vector<uint8_t> pixels_;
    std::vector<std::string> names_;
    std::vector<AtlasRect> rects_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
};

}  // namespace engine
