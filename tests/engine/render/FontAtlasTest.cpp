/*
 * Checks glyph layout by looking at the quads FontAtlas produces, without drawing anything. The
 * fixture loads a font over an empty SpriteAtlas, each test passes a string and a TextStyle to
 * Layout or Measure, and the results are judged by quad count, colour and bounding box. Layout
 * writes into the shared quads vector, so a test that lays out several strings clears it in
 * between. The coordinates have y pointing up: the top of a rectangle is its larger y.
 */
#include "render/FontAtlas.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class FontAtlasTest : public ::testing::Test {
protected:
    // A failed assertion here ends SetUp, and gtest then skips the test body, so tests can use
    // font without a null check.
    void SetUp() override {
        Result<std::unique_ptr<FontAtlas>> loaded = FontAtlas::Load(atlas, {});
        ASSERT_TRUE(loaded) << loaded.Error();
        font = std::move(loaded).Value();
    }
    // Starts inside out, so the first quad replaces all four edges. With no quads it stays that
    // way, with x0 greater than x1.
    struct Box {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    };
    Box Bounds() const {
        Box b;
        for (const GlyphQuad& q : quads) {
            b.x0 = std::min(b.x0, q.x0), b.y0 = std::min(b.y0, q.y0);
            b.x1 = std::max(b.x1, q.x1), b.y1 = std::max(b.y1, q.y1);
        }
        return b;
    }
    SpriteAtlas atlas;
    // Declared after atlas and so destroyed before it.
    std::unique_ptr<FontAtlas> font;
    std::vector<GlyphQuad> quads;
};

TEST_F(FontAtlasTest, AlignmentPlacesTheTextInsideItsRectangle) {
    struct Case {
        TextAnchor anchor;
        float expectLeft, expectRight;  // -1: not checked
        bool top, bottom;
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, -1, true, false},
        {TextAnchor::MiddleCenter, -1, -1, false, false},
        {TextAnchor::LowerRight, -1, 400, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.anchor));
        quads.clear();
        TextStyle style;
        style.fontSize = 30;
        style.anchor = c.anchor;
        font->Layout("Hello", style, 0, 0, 400, 200, quads);
        ASSERT_EQ(quads.size(), 5u);
        Box b = Bounds();
        // Distance-field padding makes quads a little larger than the ink.
        const float pad = FontAtlas::kSdfPadding * 30 / FontAtlas::kBakeSize + 4;
        // 0 is a real expectation, the left edge for UpperLeft, so the test is for >= 0 and -1
        // alone skips the check.
        if (c.expectLeft >= 0) {
            EXPECT_NEAR(b.x0, c.expectLeft, pad);
        }
        if (c.expectRight >= 0) {
            EXPECT_NEAR(b.x1, c.expectRight, pad);
        }
        if (c.anchor == TextAnchor::MiddleCenter) {
            // The rectangle is 400 by 200, so its centre is (200, 100). The vertical tolerance is
            // the looser of the two.
            EXPECT_NEAR((b.x0 + b.x1) * 0.5f, 200, 4);
            EXPECT_NEAR((b.y0 + b.y1) * 0.5f, 100, 10);
        }
        if (c.top) {
            EXPECT_NEAR(b.y1, 200, pad + 8);
        }
        if (c.bottom) {
            EXPECT_NEAR(b.y0, 0, pad + 10);
        }
    }
}

TEST_F(FontAtlasTest, RichTextTagsChangeSizeColourAndWeight) {
    TextStyle style;
    style.fontSize = 20;
    style.color = Color::White();
    font->Layout("a<color=#FF000080>b</color><size=40>c</size>d", style, 0, 0, 0, 0, quads);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(quads[0].color, Color::White());
    EXPECT_NEAR(quads[1].color.r, 1.0f, 1e-6f);
    EXPECT_NEAR(quads[1].color.g, 0.0f, 1e-6f);
    // The last two hex digits are alpha: 0x80 is 128 of 255, about 0.502.
    EXPECT_NEAR(quads[1].color.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(quads[2].color, Color::White());
    // Quads follow the order of the characters, so index 2 is "c" and index 3 is "d". As "d" comes
    // after the closing tag, it also shows that the size went back to 20.
    float small = quads[3].y1 - quads[3].y0, big = quads[2].y1 - quads[2].y0;
    EXPECT_GT(big, small * 1.6f);  // "c" at 40 is about twice "d" at 20

    EXPECT_GT(font->Measure("<b>Money</b>", style).x, font->Measure("Money", style).x * 1.05f);
    // Tags are not drawn; unknown or broken ones are plain text.
    EXPECT_NEAR(font->Measure("<b>Money</b>", style).x, font->Measure("Money", {20, 1, {}, true}).x, 0.01f);
    quads.clear();
    font->Layout("<i>x</i> <size=>", style, 0, 0, 0, 0, quads);
    // The literal tags count 3 + 4 + 7 characters and "x" is one more, which makes 15. The space
    // adds no quad.
    EXPECT_EQ(quads.size(), 15u);
    style.richText = false;
    quads.clear();
    font->Layout("<b>x</b>", style, 0, 0, 0, 0, quads);
    // With rich text off even a valid tag is drawn: 3 + 1 + 4 characters.
    EXPECT_EQ(quads.size(), 8u);
}

TEST_F(FontAtlasTest, WrapBreaksAtSpacesToFitTheWidth) {
    TextStyle style;
    style.fontSize = 24;
    style.wrap = true;
    style.anchor = TextAnchor::UpperLeft;
    font->Layout("visitors love the ferris wheel", style, 0, 0, 150, 300, quads);
    Box b = Bounds();
    EXPECT_LE(b.x1, 150 + 4);
    float oneLine = font->Measure("visitors", style).y;
    // The box runs from the top of the first line's quads to the bottom of the last one's, which
    // need not fill whole line heights, hence 2.5 and not 3.
    EXPECT_GT(b.y1 - b.y0, oneLine * 2.5f);  // at least three lines
    // A single word wider than the box is never split.
    quads.clear();
    font->Layout("merry-go-round", style, 0, 0, 30, 300, quads);
    // The hyphens are not break points either, so the word runs past the 30 units and stays one
    // line high.
    EXPECT_LT(Bounds().y1 - Bounds().y0, oneLine * 1.2f);
}

TEST_F(FontAtlasTest, NewlinesAndUtf8) {
    TextStyle style;
    style.fontSize = 20;
    Vector2 one = font->Measure("12", style), two = font->Measure("12\n34", style);
    // Height grows by a full line per newline, while the width is that of the widest line and not
    // the sum.
    EXPECT_NEAR(two.y, one.y * 2, 0.01f);
    EXPECT_NEAR(two.x, one.x, 2.0f);
    font->Layout("5\xE2\x82\xAC \xC3", style, 0, 0, 0, 0, quads);  // euro sign, then a broken sequence
    // The three bytes of the euro sign give one quad. The lone 0xC3 announces a second byte that
    // does not follow, and still gives one quad, so with "5" there are three.
    EXPECT_EQ(quads.size(), 3u);
}

}  // namespace
}  // namespace engine
