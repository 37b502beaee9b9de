/*
 * Paints a fixed set of built-in sprites into one square RGBA image and hands out their places in
 * it. The constructor starts from an all-clear image and runs DrawSprites, which reserves an area
 * per sprite with Allocate, evaluates the sprite's shape function at every pixel centre and stores
 * the result. Shape functions return signed distances, negative inside, in a space that runs from
 * -1 to 1 with y up; Painter turns those into blended colour. A sprite's handle is its index, so
 * its name and its rectangle must be appended together and in the same order.
 */
#include "render/SpriteAtlas.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace engine {
namespace {

constexpr int kBorder = 2;  // clear pixels around every area, so filtering never bleeds

struct P {
    float x, y;
};
float Len(P p) {
    return std::sqrt(p.x * p.x + p.y * p.y);
}
P Sub(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
float Circle(P p, P c, float r) {
    return Len(Sub(p, c)) - r;
}
// The half size includes the rounding, so r must not exceed either half extent. With half 0.97 and
// r 0.4, the point (1, 0) gives qx 0.43 and qy -0.57, hence 0.43 - 0.4 = 0.03 outside.
float RoundBox(P p, P c, P half, float r) {
    float qx = std::fabs(p.x - c.x) - half.x + r, qy = std::fabs(p.y - c.y) - half.y + r;
    float outside = Len({std::max(qx, 0.0f), std::max(qy, 0.0f)});
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}
// Projects p onto the segment and clamps to its ends, which makes the caps round. a and b must
// differ, or the division is 0 / 0.
float Capsule(P p, P a, P b, float r) {
    P pa = Sub(p, a), ba = Sub(b, a);
    float h = std::clamp((pa.x * ba.x + pa.y * ba.y) / (ba.x * ba.x + ba.y * ba.y), 0.0f, 1.0f);
    return Len({pa.x - ba.x * h, pa.y - ba.y * h}) - r;
}
// Signed distance to the inside of a convex polygon given counter-clockwise
// (exact inside, close enough outside for an anti-aliased edge).
float Convex(P p, const P* v, int n) {
    float d = -1e9f;
    for (int i = 0; i < n; ++i) {
        P a = v[i], b = v[(i + 1) % n];
        P e = Sub(b, a);
        float len = Len(e);
        // Outward normal of a counter-clockwise edge.
        float nx = e.y / len, ny = -e.x / len;
        d = std::max(d, (p.x - a.x) * nx + (p.y - a.y) * ny);
    }
    return d;
}
// Turns the sample point counter-clockwise, so a shape evaluated at the result appears turned
// clockwise by the same angle.
P Rotate(P p, float degrees) {
    float a = degrees * Mathf::kDeg2Rad, c = Mathf::Cos(a), s = Mathf::Sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

struct Rgba {
    float r, g, b, a;
};
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kInk{0.16f, 0.17f, 0.22f, 1};

// One sprite is painted as layers of signed-distance shapes, each with an
// anti-aliased edge one pixel wide.
class Painter {
public:
    explicit Painter(float pixel) : pixel_(pixel) {}
    void Reset() { out_ = {0, 0, 0, 0}; }
    // Coverage is one half on the edge and reaches 1 or 0 half a pixel inside or outside it, so
    // pixel_ must be in the same units as the distance.
    void Fill(Rgba c, float distance) { Over(c, std::clamp(0.5f - distance / pixel_, 0.0f, 1.0f)); }
    void Over(Rgba c, float coverage) {
        float a = c.a * coverage;
        // Source-over blending on colours that are not premultiplied, hence the division by the
        // combined alpha; the early return keeps that from dividing by zero.
        float outA = a + out_.a * (1 - a);
        if (outA <= 0) return;
        out_.r = (c.r * a + out_.r * out_.a * (1 - a)) / outA;
        out_.g = (c.g * a + out_.g * out_.a * (1 - a)) / outA;
        out_.b = (c.b * a + out_.b * out_.a * (1 - a)) / outA;
        out_.a = outA;
    }
    Rgba out_{0, 0, 0, 0};

private:
    float pixel_;
};

using SpriteFn = std::function<void(Painter&, P)>;

// The smaller of two distances is the union of the shapes. The shaft reaches up to y = 0.12, past
// the head's base at 0.02, so no seam shows between them.
float Arrow(P p) {
    static const P head[3] = {{-0.72f, 0.02f}, {0.72f, 0.02f}, {0.0f, 0.9f}};
    return std::min(Convex(p, head, 3), RoundBox(p, {0, -0.38f}, {0.24f, 0.5f}, 0.06f));
}

float Hand(P p) {
    float d = Capsule(p, {-0.14f, -0.15f}, {-0.14f, 0.72f}, 0.15f);      // index finger
    d = std::min(d, Capsule(p, {0.12f, -0.2f}, {0.12f, 0.06f}, 0.13f));  // folded fingers
    d = std::min(d, Capsule(p, {0.36f, -0.22f}, {0.36f, -0.02f}, 0.12f));
    d = std::min(d, Capsule(p, {0.57f, -0.26f}, {0.57f, -0.1f}, 0.1f));
    d = std::min(d, Capsule(p, {-0.3f, -0.4f}, {-0.56f, -0.1f}, 0.13f));  // thumb
    d = std::min(d, RoundBox(p, {0.16f, -0.5f}, {0.45f, 0.34f}, 0.22f));  // palm
    return d;
}

float Gear(P p) {
    float r = Len(p);
    float a = Mathf::Atan2(p.y, p.x);
    // The cosine peaks eight times per turn, giving eight teeth; scaling by 2.5 before clamping
    // flattens tops and gaps. The rim therefore runs between radius 0.7 and 0.9.
    float tooth = std::clamp(Mathf::Cos(a * 8.0f) * 2.5f, -1.0f, 1.0f) * 0.5f + 0.5f;
    float d = r - (0.7f + 0.2f * tooth);
    // Taking the larger distance cuts out the hole of radius 0.3.
    return std::max(d, -(r - 0.3f));
}

float Star(P p) {
    // Fold into one of ten wedges and measure to the edge from an outer
    // point (radius 0.95) to the inner one (radius 0.42).
    float sector = 2.0f * Mathf::kPi / 10.0f;
    float a = Mathf::Atan2(p.x, p.y);  // from straight up
    // The absolute angle mirrors left onto right, the remainder drops whole points of 72 degrees,
    // and the next line mirrors the far half: 100 degrees becomes 28, and 50 becomes 22.
    a = std::fmod(std::fabs(a), 2.0f * sector);
    if (a > sector) a = 2.0f * sector - a;
    float r = Len(p);
    P q{r * Mathf::Sin(a), r * Mathf::Cos(a)};
    P outer{0, 0.95f}, inner{0.42f * Mathf::Sin(sector), 0.42f * Mathf::Cos(sector)};
    P e = Sub(inner, outer);
    float len = Len(e);
    // Positive outside (away from the centre).
    return ((q.x - outer.x) * -e.y + (q.y - outer.y) * e.x) / len;
}

}  // namespace

SpriteAtlas::SpriteAtlas() : pixels_(static_cast<size_t>(kSize) * kSize * 4, 0) {
    DrawSprites();
}

// Packs areas left to right on shelves, each as high as its tallest area, and opens a new shelf
// when the width runs out. An 8 by 8 request uses 12 by 12 with its borders; x and y get the inner
// corner and are written only on success.
bool SpriteAtlas::Allocate(int w, int h, int& x, int& y) {
    int bw = w + 2 * kBorder, bh = h + 2 * kBorder;
    if (bw > kSize) return false;
    if (shelfX_ + bw > kSize) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + bh > kSize) return false;
    x = shelfX_ + kBorder;
    y = shelfY_ + kBorder;
    shelfX_ += bw;
    shelfHeight_ = std::max(shelfHeight_, bh);
    return true;
}

AtlasRect SpriteAtlas::RectOf(int x, int y, int w, int h) const {
    float s = 1.0f / static_cast<float>(kSize);
    return {static_cast<float>(x) * s, static_cast<float>(y) * s, static_cast<float>(x + w) * s,
            static_cast<float>(y + h) * s};
}

// An unknown name yields the white sprite rather than an error.
SpriteHandle SpriteAtlas::Find(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return SpriteHandle(static_cast<uint16_t>(i));
    return kWhiteSprite;
}

void SpriteAtlas::DrawSprites() {
    // The plain white square: sampled at its centre only, so edges never show.
    {
        int x = 0, y = 0;
        Allocate(8, 8, x, y);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) std::fill_n(Pixel(x + i, y + j), 4, uint8_t{255});
        // The rectangle covers just the middle 2 by 2 pixels, leaving three white ones on each
        // side for filtering to reach into.
        AtlasRect r = RectOf(x + 3, y + 3, 2, 2);
        names_.emplace_back("white");
        rects_.push_back(r);
    }
    const Rgba green{0.42f, 0.76f, 0.38f, 1}, darkGreen{0.2f, 0.52f, 0.24f, 1},
        paleGreen{0.7f, 0.9f, 0.62f, 1};
    const Rgba red{0.94f, 0.3f, 0.36f, 1}, yellow{1.0f, 0.84f, 0.28f, 1}, brown{0.42f, 0.26f, 0.12f, 1};
    // Some of these functions capture the colours above by reference, so the table must not be
    // kept beyond this call. Within a sprite, later fills cover earlier ones.
    const std::pair<const char*, SpriteFn> sprites[] = {
        {"box", [](Painter& s, P p) { s.Fill(kWhite, std::max(std::fabs(p.x), std::fabs(p.y)) - 1.2f); }},
        {"circle",
         [](Painter& s, P p) {
             s.Fill(kWhite, Circle(p, {0, 0}, 0.96f));
         }},
        {"ring", [](Painter& s, P p) { s.Fill(kWhite, std::fabs(Len(p) - 0.8f) - 0.15f); }},
        {"rounded",
         [](Painter& s, P p) {
             s.Fill(kWhite, RoundBox(p, {0, 0}, {0.97f, 0.97f}, 0.4f));
         }},
        {"blob",
         [](Painter& s, P p) {
             float t = std::clamp(1.0f - Len(p), 0.0f, 1.0f);
             // Coverage comes from a smooth falloff instead of an edge: 1 at the centre, 0.5 at
             // radius 0.5 and 0 at radius 1.
             s.Over(kWhite, t * t * (3 - 2 * t));
         }},
        {"money",
         [&](Painter& s, P p) {
             s.Fill(darkGreen, RoundBox(p, {0, 0}, {0.96f, 0.58f}, 0.1f));
             s.Fill(green, RoundBox(p, {0, 0}, {0.86f, 0.48f}, 0.06f));
             s.Fill(darkGreen, std::fabs(RoundBox(p, {0, 0}, {0.76f, 0.38f}, 0.04f)) - 0.025f);
             s.Fill(darkGreen, Circle(p, {0, 0}, 0.3f));
             s.Fill(paleGreen, Circle(p, {0, 0}, 0.22f));
             s.Fill(darkGreen, RoundBox(p, {0, 0}, {0.04f, 0.16f}, 0.03f));
             for (float sx : {-0.58f, 0.58f}) s.Fill(paleGreen, Circle(p, {sx, 0}, 0.09f));
         }},
        {"hand",
         [](Painter& s, P p) {
             P q{p.x / 0.92f, p.y / 0.92f + 0.04f};
             // Dividing the point by 0.92 shrinks the hand; multiplying the distance back keeps
             // its edge one pixel wide. The ink is filled 0.07 larger first, which leaves an
             // outline around the white.
             float d = Hand(q) * 0.92f;
             s.Fill(kInk, d - 0.07f);
             s.Fill(kWhite, d);
         }},
        {"gear", [](Painter& s, P p) { s.Fill(kWhite, Gear(p)); }},
        {"arrow", [](Painter& s, P p) { s.Fill(kWhite, Arrow(p)); }},
        {"arrow_down", [](Painter& s, P p) { s.Fill(kWhite, Arrow(Rotate(p, 180))); }},
        {"arrow_left", [](Painter& s, P p) { s.Fill(kWhite, Arrow(Rotate(p, -90))); }},
        {"arrow_right", [](Painter& s, P p) { s.Fill(kWhite, Arrow(Rotate(p, 90))); }},
        {"heart",
         [&](Painter& s, P p) {
             static const P tip[3] = {{-0.8f, 0.18f}, {0.0f, -0.86f}, {0.8f, 0.18f}};
             float d = std::min(
                 {Circle(p, {-0.4f, 0.3f}, 0.45f), Circle(p, {0.4f, 0.3f}, 0.45f), Convex(p, tip, 3)});
             s.Fill(red, d);
         }},
        {"smile",
         [&](Painter& s, P p) {
             s.Fill(brown, Circle(p, {0, 0}, 0.96f));
             s.Fill(yellow, Circle(p, {0, 0}, 0.88f));
             for (float ex : {-0.3f, 0.3f}) s.Fill(brown, RoundBox(p, {ex, 0.25f}, {0.09f, 0.16f}, 0.09f));
             float mouth = std::fabs(Circle(p, {0, 0.1f}, 0.5f)) - 0.07f;
             // Keeps only the part of the mouth's ring below y = -0.12, which leaves a smile.
             s.Fill(brown, std::max(mouth, p.y + 0.12f));
         }},
        {"star", [&](Painter& s, P p) { s.Fill(yellow, Star(p)); }},
    };
    constexpr int n = kSpriteSize;
    // Sprite space is 2 units across n pixels, so this is the width of one pixel.
    Painter painter(2.0f / static_cast<float>(n));
    for (const auto& [name, fn] : sprites) {
        int x = 0, y = 0;
        // When the atlas is full, the remaining sprites get no name and Find answers white for
        // them.
        if (!Allocate(n, n, x, y)) break;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                // Image rows run top to bottom; sprite space has y up.
                P p{(static_cast<float>(i) + 0.5f) / n * 2 - 1, 1 - (static_cast<float>(j) + 0.5f) / n * 2};
                // One painter serves all pixels, so without this the previous pixel's colour would
                // show through.
                painter.Reset();
                fn(painter, p);
                uint8_t* px = Pixel(x + i, y + j);
                const Rgba& c = painter.out_;
                // Premultiplied, so that filtering at the edges never darkens.
                float a = std::clamp(c.a, 0.0f, 1.0f);
                // White at alpha 0.5 is stored as 128 in all four channels; as colour and alpha
                // round alike, no channel exceeds alpha.
                px[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * a * 255));
                px[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * a * 255));
                px[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * a * 255));
                px[3] = static_cast<uint8_t>(std::lround(a * 255));
            }
        names_.emplace_back(name);
        rects_.push_back(RectOf(x, y, n, n));
    }
}

}  // namespace engine
