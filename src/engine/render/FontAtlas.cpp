/*
 * Bakes two font faces as distance-field glyphs into the shared sprite atlas, then places text
 * with them. Load does all the baking, so it has to run before the atlas pixels are uploaded as a
 * texture; afterwards the faces are only read. Layout walks the text once, placing quads relative
 * to the pen and baseline while it collects lines, then shifts each line to its anchored place.
 * Layout leaves its lines in lines_, which Measure reads straight after its own Layout call, so
 * one FontAtlas must not lay out text on two threads at once.
 */
#include "render/FontAtlas.h"

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// Characters beyond ASCII to bake where the font has them; others outside ASCII are drawn as '?'.
// Each entry takes atlas space in both faces.
constexpr uint32_t kExtraCodepoints[] = {0xA3, 0xB7, 0xD7, 0x2014, 0x2022, 0x2026, 0x20AC};

// Earlier folders win, and a file directly in a folder wins over one deeper down. File system
// errors go to ec, so a folder that is missing or cannot be read is passed over instead of
// throwing. An empty result means not found.
std::string FindFile(const std::vector<std::string>& folders, const char* fileName) {
    namespace fs = std::filesystem;
    for (const std::string& folder : folders) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) continue;
        fs::path direct = fs::path(folder) / fileName;
        if (fs::is_regular_file(direct, ec)) return direct.string();
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec))
            if (it->path().filename() == fileName && it->is_regular_file(ec)) return it->path().string();
    }
    return {};
}

// The user's own folders come first, so FindFile prefers a font installed there to the system's
// copy.
std::vector<std::string> SystemFontFolders() {
    std::vector<std::string> folders;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        folders.push_back(std::string(xdg) + "/fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        folders.push_back(std::string(home) + "/.local/share/fonts");
        folders.push_back(std::string(home) + "/.fonts");
    }
    folders.emplace_back("/usr/local/share/fonts");
    folders.emplace_back("/usr/share/fonts");
    return folders;
}

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file counts as unreadable, so BakeFace reports it instead of handing stb_truetype
    // an empty buffer.
    return !out.empty();
}

// Fills one face and writes its glyphs into the atlas. On failure it sets error and returns false,
// and glyphs baked up to then stay in the atlas. The font bytes live only during this call and
// info points into them, so nothing may be baked from info later.
bool BakeFace(const std::string& path, SpriteAtlas& atlas, FontAtlas::Face& face, std::string& error) {
    std::vector<unsigned char> file;
    if (!ReadFile(path, file)) {
        error = "cannot read the font file " + path;
        return false;
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, file.data(), stbtt_GetFontOffsetForIndex(file.data(), 0))) {
        error = "not a TrueType font: " + path;
        return false;
    }
    // Turns font units into pixels so that ascent minus descent is kBakeSize. With ascent 1500 and
    // descent -500, the scale is 40 / 2000 = 0.02, giving an ascent of 30 and a descent of -10:
    // descent stays negative.
    float scale = stbtt_ScaleForPixelHeight(&info, FontAtlas::kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    face.ascent = static_cast<float>(ascent) * scale;
    face.descent = static_cast<float>(descent) * scale;
    face.lineGap = static_cast<float>(gap) * scale;
    // The edge sits at 160 of 255; 32 steps per pixel leave 5 pixels of field
    // outside (outlines, soft edges) and 3 inside.
    const unsigned char onEdge = 160;
    // Tied to two other places: kSdfPadding must cover the 160 / 32 = 5 pixels outside the edge,
    // and FrameRenderer::AddGlyphs turns outline widths into field steps with the same 32 / 255.
    // Change them together.
    const float perPixel = 32.0f;
    // Returns false only when the atlas has no room. The advance is set before that, so a glyph
    // without a bitmap still moves the pen.
    auto bake = [&](uint32_t cp, FontAtlas::Glyph& g) -> bool {
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &advance, &lsb);
        g.advance = static_cast<float>(advance) * scale;
        g.inFont = stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0;
        int w = 0, h = 0, xo = 0, yo = 0;
        unsigned char* sdf = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(cp), FontAtlas::kSdfPadding,
                                                   onEdge, perPixel, &w, &h, &xo, &yo);
        if (!sdf) return true;  // a space: advance only
        int x = 0, y = 0;
        bool fits = atlas.Allocate(w, h, x, y);
        if (fits) {
            for (int j = 0; j < h; ++j)
                for (int i = 0; i < w; ++i) {
                    uint8_t* px = atlas.Pixel(x + i, y + j);
                    // White with the distance in alpha; the text's colour comes from the quad.
                    px[0] = px[1] = px[2] = 255;
                    px[3] = sdf[j * w + i];
                }
            g.xOffset = static_cast<float>(xo);
            g.yOffset = static_cast<float>(yo);
            g.width = static_cast<float>(w);
            g.height = static_cast<float>(h);
            g.rect = atlas.RectOf(x, y, w, h);
            g.visible = true;
        }
        // Freed whether or not the glyph fitted, which is why the result is returned only
        // afterwards.
        stbtt_FreeSDF(sdf, nullptr);
        return fits;
    };
    // Every printable ASCII character gets its slot, even one the font lacks: that one is baked as
    // the .notdef shape with inFont false.
    for (uint32_t cp = 32; cp < 127; ++cp)
        if (!bake(cp, face.ascii[cp - 32])) {
            error = "the interface atlas is full";
            return false;
        }
    for (uint32_t cp : kExtraCodepoints) {
        // Left out rather than baked as a .notdef box, so Find falls back to '?' for it.
        if (!stbtt_FindGlyphIndex(&info, static_cast<int>(cp))) continue;
        FontAtlas::Glyph g;
        if (!bake(cp, g)) {
            error = "the interface atlas is full";
            return false;
        }
        face.extra.emplace_back(cp, g);
    }
    return true;
}

// Decodes one UTF-8 sequence at text[i]; malformed bytes read as '?'.
uint32_t DecodeUtf8(std::string_view text, size_t& i) {
    auto c = static_cast<unsigned char>(text[i++]);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return '?';
    // Keeps the payload bits of the lead byte. For 0xC3 0xA9, extra is 1 and the mask 0x1F,
    // leaving 3; the next byte adds 0x29, so the result is 3 * 64 + 0x29 = 0xE9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The byte that breaks the sequence is not consumed, so decoding resumes there. The lead
        // byte already was, so i moves on with each call and Layout's loop ends.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return '?';
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return cp;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Accepts a hex colour or one of the names below, in lower case, with or without double quotes. On
// failure out is left as it was.
bool ParseColor(std::string_view v, Color& out) {
    if (!v.empty() && v.front() == '"' && v.back() == '"' && v.size() >= 2) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#' && (v.size() == 7 || v.size() == 9)) {
        float ch[4] = {1, 1, 1, 1};
        // Three channels for #RRGGBB, where alpha stays 1, and four for #RRGGBBAA. "#FF8000" gives
        // 1, 128 / 255 = 0.502 and 0.
        for (size_t k = 0; k < (v.size() - 1) / 2; ++k) {
            int hi = HexDigit(v[1 + 2 * k]), lo = HexDigit(v[2 + 2 * k]);
            if (hi < 0 || lo < 0) return false;
            ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    static const std::pair<std::string_view, Color> names[] = {
        {"white", {1, 1, 1, 1}},      {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},   {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.65f, 0, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"lime", {0, 1, 0, 1}}};
    for (const auto& [name, c] : names)
        if (v == name) {
            out = c;
            return true;
        }
    return false;
}

// The state rich-text tags change, with small fixed stacks (no allocation).
struct RichState {
    // Slot 0 holds the text's own style, set by Layout and never popped, so there is always a
    // current size and colour. That leaves room for seven nested tags of each kind.
    static constexpr int kDepth = 8;
    float sizes[kDepth];
    Color colors[kDepth];
    int sizeTop = 0, colorTop = 0, boldDepth = 0;
    float Size() const { return sizes[sizeTop]; }
    const Color& CurrentColor() const { return colors[colorTop]; }
};

// Applies the tag starting at text[i] ('<'); returns its length, or 0 when
// it is not a tag we know (then it is drawn as text).
size_t ApplyTag(std::string_view text, size_t i, const TextStyle& style, RichState& s) {
    size_t close = text.find('>', i);
    // A '<' with no '>' after it is ordinary text, as in "a < b".
    if (close == std::string_view::npos) return 0;
    std::string_view tag = text.substr(i + 1, close - i - 1);
    size_t len = close - i + 1;
    if (tag == "b") {
        ++s.boldDepth;
        return len;
    }
    if (tag == "/b") {
        if (s.boldDepth > 0) --s.boldDepth;
        return len;
    }
    if (tag == "/size") {
        if (s.sizeTop > 0) --s.sizeTop;
        return len;
    }
    if (tag == "/color") {
        if (s.colorTop > 0) --s.colorTop;
        return len;
    }
    if (tag.substr(0, 5) == "size=") {
        std::string value(tag.substr(5));
        char* end = nullptr;
        float n = std::strtof(value.c_str(), &end);
        if (end == value.c_str() || n <= 0) return 0;
        // A percentage scales the size in force, a plain number goes by tagScale. Inside 32 pixel
        // text, <size=50%> gives 16; with tagScale 1.5, <size=20> gives 30.
        float px = (*end == '%') ? s.Size() * n / 100.0f : n * style.tagScale;
        if (s.sizeTop + 1 < RichState::kDepth) s.sizes[++s.sizeTop] = px;
        return len;
    }
    if (tag.substr(0, 6) == "color=") {
        Color c;
        if (!ParseColor(tag.substr(6), c)) return 0;
        // The text's own alpha (fades) still applies to tagged runs.
        c.a *= style.color.a;
        if (s.colorTop + 1 < RichState::kDepth) s.colors[++s.colorTop] = c;
        return len;
    }
    return 0;
}

}  // namespace

// Always returns a glyph, with '?' standing in for an unbaked character, so Layout needs no
// missing case.
const FontAtlas::Glyph& FontAtlas::Face::Find(uint32_t cp) const {
    if (cp >= 32 && cp < 127) return ascii[cp - 32];
    for (const auto& [code, g] : extra)
        if (code == cp) return g;
    return ascii['?' - 32];
}

bool FontAtlas::HasGlyph(uint32_t cp, bool bold) const {
    const Face& face = faces_[bold ? 1 : 0];
    if (cp >= 32 && cp < 127) return face.ascii[cp - 32].inFont;
    for (const auto& [code, g] : face.extra)
        if (code == cp) return g.inFont;
    return false;
}

Result<std::unique_ptr<FontAtlas>> FontAtlas::Load(SpriteAtlas& atlas,
                                                   const std::vector<std::string>& searchFolders) {
    const std::vector<std::string> folders = searchFolders.empty() ? SystemFontFolders() : searchFolders;
    std::unique_ptr<FontAtlas> font(new FontAtlas());
    font->regularPath_ = FindFile(folders, "DejaVuSans.ttf");
    font->boldPath_ = FindFile(folders, "DejaVuSans-Bold.ttf");
    if (font->regularPath_.empty() && font->boldPath_.empty()) {
        std::string where;
        for (const std::string& f : folders) where += (where.empty() ? "" : ", ") + f;
        return Status::Fail("no interface font: DejaVuSans.ttf or DejaVuSans-Bold.ttf not found in " + where +
                            " (install the fonts-dejavu-core package)");
    }
    // With one face only, it serves for both plain and bold text.
    if (font->regularPath_.empty()) font->regularPath_ = font->boldPath_;
    if (font->boldPath_.empty()) font->boldPath_ = font->regularPath_;
    std::string error;
    // The faces are baked separately even when both paths name one file, so the glyphs then take
    // atlas space twice.
    if (!BakeFace(font->regularPath_, atlas, font->faces_[0], error) ||
        !BakeFace(font->boldPath_, atlas, font->faces_[1], error)) {
        return Status::Fail(error);
    }
    return font;
}

void FontAtlas::Layout(std::string_view text, const TextStyle& style, float x, float y, float width,
                       float height, std::vector<GlyphQuad>& out) {
    RichState s;
    s.sizes[0] = style.fontSize;
    s.colors[0] = style.color;
    // Quads are appended, so those already in out keep their place: the first line starts here,
    // not at 0.
    const size_t begin = out.size();
    lines_.clear();
    // Starts with the style's size, so empty text still has the height of one line.
    lines_.push_back({begin, 0, style.fontSize});
    float pen = 0;
    // Where the line may break: the quad count and pen position after the
    // last space, and the pen before it (the width of the line if it breaks).
    size_t breakQuad = 0;
    float breakPen = 0, breakWidth = 0;
    bool canBreak = false;
    auto newLine = [&](size_t firstQuad) {
        lines_.push_back({firstQuad, 0, s.Size()});
        canBreak = false;
    };
    // Line height per pixel of font size, taken from the regular face so that bold text does not
    // change the spacing. Ascent 30, descent -10 and gap 2 give 42 / 40 = 1.05, or 33.6 pixels at
    // size 32.
    const float lineFactor = (faces_[0].ascent - faces_[0].descent + faces_[0].lineGap) / kBakeSize;

    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (style.richText && c == '<') {
            // An unknown tag gives 0 and falls through, so its '<' is drawn like any other
            // character.
            if (size_t len = ApplyTag(text, i, style, s)) {
                i += len;
                continue;
            }
        }
        if (c == '\n') {
            lines_.back().width = pen;
            ++i;
            pen = 0;
            newLine(out.size());
            continue;
        }
        uint32_t cp = DecodeUtf8(text, i);
        const Face& face = faces_[(style.bold || s.boldDepth > 0) ? 1 : 0];
        const Glyph& g = face.Find(cp);
        float k = s.Size() / kBakeSize;
        lines_.back().maxSize = std::max(lines_.back().maxSize, s.Size());
        if (cp == ' ') {
            // The width before this space, so that the space a line breaks at does not shift
            // centred or right-aligned text.
            breakWidth = pen;
            pen += g.advance * k;
            breakQuad = out.size();
            breakPen = pen;
            canBreak = true;
            continue;
        }
        // With width 100, letters 20 wide and a space of 10, "aa bbb" reaches pen 90 before the
        // last b. The first line then ends at width 40, the two placed b's move left by 50 and the
        // pen returns to 40. A word with no space before it on its line cannot break and runs past
        // the width.
        if (style.wrap && width > 0 && pen + g.advance * k > width && canBreak) {
            // Move the word that does not fit to a new line.
            lines_.back().width = breakWidth;
            for (size_t q = breakQuad; q < out.size(); ++q) {
                out[q].x0 -= breakPen;
                out[q].x1 -= breakPen;
            }
            pen -= breakPen;
            newLine(breakQuad);
        }
        if (g.visible) {
            GlyphQuad q;
            q.x0 = pen + g.xOffset * k;
            q.x1 = q.x0 + g.width * k;
            q.y1 = -g.yOffset * k;  // relative to the baseline for now
            q.y0 = q.y1 - g.height * k;
            q.u0 = g.rect.u0, q.v0 = g.rect.v0, q.u1 = g.rect.u1, q.v1 = g.rect.v1;
            q.color = s.CurrentColor();
            out.push_back(q);
        }
        pen += g.advance * k;
    }
    lines_.back().width = pen;

    float total = 0;
    for (const Line& l : lines_) total += l.maxSize * lineFactor;
    // Relies on TextAnchor counting along rows from the top left: 5 gives row 1, column 2, which
    // is middle right.
    int row = static_cast<int>(style.anchor) / 3, col = static_cast<int>(style.anchor) % 3;
    // Laid out at the origin, then moved by (x, y) with one addition per
    // corner: a layout made at the origin and moved later gives the very
    // same numbers, which lets the renderer keep layouts between frames.
    float top = row == 0 ? height : row == 1 ? height * 0.5f + total * 0.5f : total;
    const float ascentFactor = faces_[0].ascent / kBakeSize;
    for (size_t li = 0; li < lines_.size(); ++li) {
        const Line& l = lines_[li];
        // Half the line gap goes above the text and half below. With the ascent of 30 and gap of 2
        // from above, a 32 pixel line has its baseline 32 * (0.75 + 0.025) = 24.8 below its top.
        float baseline = top - l.maxSize * (ascentFactor + faces_[0].lineGap / kBakeSize * 0.5f);
        top -= l.maxSize * lineFactor;
        // Negative when the line is wider than the rectangle, so centred text spills evenly on
        // both sides. World labels use this: their width is 0, which centres them on x.
        float left = col == 0 ? 0.0f : col == 1 ? (width - l.width) * 0.5f : width - l.width;
        size_t end = li + 1 < lines_.size() ? lines_[li + 1].firstQuad : out.size();
        for (size_t q = l.firstQuad; q < end; ++q) {
            // Keep the parentheses: float sums round differently in another order, and
            // FrameRenderer::AddGlyphs adds the item's corner to an origin layout the same way.
            out[q].x0 = (out[q].x0 + left) + x;
            out[q].x1 = (out[q].x1 + left) + x;
            out[q].y0 = (out[q].y0 + baseline) + y;
            out[q].y1 = (out[q].y1 + baseline) + y;
        }
    }
}

// Runs a real layout and keeps only its lines, so tags, sizes and bold count just as when drawn.
// The width is that of the widest line, including spaces at its end; the height is the sum of the
// lines, so empty text is one line high.
Vector2 FontAtlas::Measure(std::string_view text, const TextStyle& style) {
    TextStyle st = style;
    st.wrap = false;
    st.anchor = TextAnchor::LowerLeft;
    measureScratch_.clear();
    Layout(text, st, 0, 0, 0, 0, measureScratch_);
    float w = 0, h = 0;
    const float lineFactor = (faces_[0].ascent - faces_[0].descent + faces_[0].lineGap) / kBakeSize;
    for (const Line& l : lines_) {
        w = std::max(w, l.width);
        h += l.maxSize * lineFactor;
    }
    return {w, h};
}

}  // namespace engine
