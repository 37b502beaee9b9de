#pragma once
// The interface font: DejaVu Sans (regular and bold) from the system's font
// folders, rasterised with stb_truetype as signed-distance glyphs into the
// interface atlas, so text stays sharp at every size. Lays out text with
// alignment, word wrap and the rich-text tags <size=N>, <color=#RRGGBB>,
// <color=#RRGGBBAA> (and a few colour names) and <b>, each closed by its
// </...> tag. Tags it does not know are drawn as plain text.
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Result.h"
#include "render/DrawList.h"
#include "render/SpriteAtlas.h"

namespace engine {

struct GlyphQuad {
    float x0, y0, x1, y1;  // pixels, y up (x0, y0: bottom left)
    float u0, v0, u1, v1;  // atlas coordinates (v0 at the glyph's top)
    Color color;
};

struct TextStyle {
    float fontSize = 32.0f;  // pixels
    float tagScale = 1.0f;   // pixels per unit of a <size=N> tag
    TextAnchor anchor = TextAnchor::MiddleCenter;
    bool bold = false;
    bool richText = true;
    bool wrap = false;
    Color color = Color::White();

    // The style an interface text item asks for.
    static TextStyle Of(const UiItem& item) {
        TextStyle style;
        style.fontSize = item.fontSize;
        style.tagScale = item.tagScale;
        style.anchor = item.anchor;
        style.bold = item.bold;
        style.richText = item.richText;
        style.wrap = item.wrap;
        style.color = item.color;
        return style;
    }
};

class FontAtlas {
public:
    static constexpr float kBakeSize = 40.0f;  // pixel height the glyphs are rasterised at
    static constexpr int kSdfPadding = 5;      // pixels of distance field around each glyph

    // Finds the font files in the given folders (searched recursively), or in
    // the standard system font folders when none are given.
    static Result<std::unique_ptr<FontAtlas>> Load(SpriteAtlas& atlas,
                                                   const std::vector<std::string>& searchFolders);

    // Lays out text inside the rectangle (x, y: bottom left, pixels) and
    // appends one quad per visible glyph to `out`. The position only moves
    // the result: every corner is the layout at (0, 0) plus x or y, to the
    // bit, so a layout made at the origin can be reused anywhere.
    void Layout(std::string_view text, const TextStyle& style, float x, float y, float width, float height,
                std::vector<GlyphQuad>& out);
    // Width and height in pixels of the laid-out text (no wrapping).
    Vector2 Measure(std::string_view text, const TextStyle& style);

    struct Glyph {
        float advance = 0;               // pixels at kBakeSize
        float xOffset = 0, yOffset = 0;  // of the bitmap's top left from the pen, y down
        float width = 0, height = 0;
        AtlasRect rect;
        bool visible = false;
        bool inFont = false;  // the font has this character (else its .notdef box is drawn)
    };
    // Whether text of that weight draws the character as itself: the font
    // holds it and the atlas baked it (anything else shows as '?' or a box).
    bool HasGlyph(uint32_t codepoint, bool bold) const;

    struct Face {
        float ascent = 0, descent = 0, lineGap = 0;  // pixels at kBakeSize
        std::array<Glyph, 96> ascii{};               // codepoints 32..127
        std::vector<std::pair<uint32_t, Glyph>> extra;
        const Glyph& Find(uint32_t codepoint) const;
    };

private:
    FontAtlas() = default;
    struct Line {
        size_t firstQuad = 0;
        float width = 0;
        float maxSize = 0;
    };
    Face faces_[2];  // regular, bold
    std::string regularPath_, boldPath_;
    std::vector<Line> lines_;  // scratch of Layout, kept to avoid allocation
    std::vector<GlyphQuad> measureScratch_;
};

}  // namespace engine
