/*
 * Checks that a text layout kept by the cache can stand in for one made afresh by the font. The
 * cache is asked without a position, so the tests add the item's x and y to the kept quads and
 * compare them with a direct layout at that place. Counters of layouts and requests tell a reused
 * entry from a new one. Entries age by calls to BeginFrame, which the tests make themselves to
 * drive dropping, the entry limit and the reuse of storage.
 */
#include "render/TextLayoutCache.h"

#include <gtest/gtest.h>

#include <string>

#include "support/AllocationCounter.h"

namespace engine {
namespace {

class TextLayoutCacheTest : public ::testing::Test {
protected:
    // The assertion stops a test whose font did not load before its body runs, so the tests can
    // dereference font without checking it.
    void SetUp() override {
        Result<std::unique_ptr<FontAtlas>> loaded = FontAtlas::Load(atlas, {});
        ASSERT_TRUE(loaded) << loaded.Error();
        font = std::move(loaded).Value();
    }
    // The kept layout moved to (x, y) is the fresh layout there, corner for corner.
    void ExpectSameAsFresh(std::string_view text, const TextStyle& style, float x, float y, float w,
                           float h) {
        // Get is called exactly once here, with size but no position. The tests that count layouts
        // rely on this: one call to this helper adds at most one layout.
        std::span<const GlyphQuad> kept = cache.Get(*font, text, style, w, h);
        // The vector is shared by all calls in a test, so quads from the previous text must go
        // before the sizes are compared.
        fresh.clear();
        font->Layout(text, style, x, y, w, h, fresh);
        ASSERT_EQ(kept.size(), fresh.size()) << text;
        for (size_t i = 0; i < fresh.size(); ++i) {
            const GlyphQuad &k = kept[i], &f = fresh[i];
            // The comparison is exact, not near: adding x to the kept corner must round to the
            // very same float as the fresh layout. A layout that added the position earlier in its
            // arithmetic could differ in the last bit and fail here.
            EXPECT_EQ(k.x0 + x, f.x0) << text << " glyph " << i;
            EXPECT_EQ(k.x1 + x, f.x1) << text << " glyph " << i;
            EXPECT_EQ(k.y0 + y, f.y0) << text << " glyph " << i;
            EXPECT_EQ(k.y1 + y, f.y1) << text << " glyph " << i;
            EXPECT_TRUE(k.u0 == f.u0 && k.v0 == f.v0 && k.u1 == f.u1 && k.v1 == f.v1)
                << text << " glyph " << i;
            EXPECT_TRUE(k.color.r == f.color.r && k.color.g == f.color.g && k.color.b == f.color.b &&
                        k.color.a == f.color.a)
                << text << " glyph " << i;
        }
    }
    // Declared before font, so it is destroyed after the font that was loaded with it.
    SpriteAtlas atlas;
    std::unique_ptr<FontAtlas> font;
    TextLayoutCache cache;
    std::vector<GlyphQuad> fresh;
};

TEST_F(TextLayoutCacheTest, KeptLayoutsMovedToTheirItemAreTheFreshLayoutThere) {
    struct Case {
        const char* text;
        TextAnchor anchor;
        bool bold, wrap;
        float fontSize, width, height;
    };
    const Case cases[] = {
        {"Idle Park", TextAnchor::MiddleCenter, false, false, 32, 300, 60},
        {"<b>15.0K</b>", TextAnchor::MiddleLeft, false, false, 40, 170, 64},
        {"BUILD <size=40><color=#FFD24D>$500</color></size>", TextAnchor::UpperRight, true, false, 32, 540,
         60},
        {"Hold to speed up!\nRelease to coast", TextAnchor::LowerCenter, false, false, 30, 460, 90},
        {"a long sentence that has to wrap over several lines", TextAnchor::UpperLeft, false, true, 28, 180,
         200},
        {"\xE2\x82\xAC"
         "12 \xC2\xB7 x",
         TextAnchor::LowerRight, false, false, 19, 0, 0},  // a world label: no box
    };
    // Positions whose sums round differently from the layout's own numbers.
    const float positions[][2] = {{0, 0}, {123.37f, 905.1f}, {-41.7f, -3.3f}, {10000.3f, 7777.7f}};
    for (const Case& c : cases) {
        TextStyle style;
        style.anchor = c.anchor;
        style.bold = c.bold;
        style.wrap = c.wrap;
        style.fontSize = c.fontSize;
        style.tagScale = c.fontSize / 36.0f;
        style.color = {0.9f, 0.8f, 0.7f, 0.6f};
        for (const auto& p : positions) ExpectSameAsFresh(c.text, style, p[0], p[1], c.width, c.height);
    }
    // Each text was laid out once; every other position reused it.
    EXPECT_EQ(cache.Layouts(), std::size(cases));
    // Six texts at four positions make 24 requests but only six layouts.
    EXPECT_EQ(cache.Requests(), std::size(cases) * std::size(positions));
}

// Each change differs from the base request in a single property, so a property left out of the
// cache's lookup would return the base layout and leave the counter unchanged.
TEST_F(TextLayoutCacheTest, AnythingThatShapesTheLayoutLaysItOutAnew) {
    const TextStyle base;
    const std::string text = "<color=red>12</color> coins";
    cache.Get(*font, text, base, 300, 60);
    struct Change {
        const char* what;
        std::string text;
        TextStyle style;
        float width = 300, height = 60;
    };
    std::vector<Change> changes;
    // The returned reference points into the vector and may dangle after the next add, so each one
    // is used up within its own statement.
    auto add = [&](const char* what) -> Change& { return changes.emplace_back(Change{what, text, base}); };
    add("text").text = "<color=red>13</color> coins";
    add("width").width = 301;
    add("height").height = 61;
    add("font size").style.fontSize = 33;
    add("tag scale").style.tagScale = 2;
    add("anchor").style.anchor = TextAnchor::UpperLeft;
    add("bold").style.bold = true;
    add("rich text").style.richText = false;
    add("wrap").style.wrap = true;
    add("colour").style.color.a = 0.5f;
    for (const Change& c : changes) {
        const uint64_t before = cache.Layouts();
        ExpectSameAsFresh(c.text, c.style, 20, 30, c.width, c.height);
        EXPECT_EQ(cache.Layouts(), before + 1) << c.what;
    }
    // The first layout is still kept beside the changed ones.
    const uint64_t before = cache.Layouts();
    // The position differs from the first request, which had none, yet this must be a hit.
    ExpectSameAsFresh(text, base, 0, 0, 300, 60);
    EXPECT_EQ(cache.Layouts(), before);
}

TEST_F(TextLayoutCacheTest, LayoutsUnusedForSomeFramesAreDroppedAndTheOthersStayFound) {
    const TextStyle style;
    // The string is a temporary that is gone after the call, so finding the text again cannot
    // depend on the caller's storage.
    auto textOf = [](int i) { return "$" + std::to_string(i * 7919); };
    for (int i = 0; i < 300; ++i) cache.Get(*font, textOf(i), style, 200, 50);
    ASSERT_EQ(cache.Size(), 300u);
    // Every third text stays on screen; the others go.
    for (uint32_t frame = 0; frame <= TextLayoutCache::kKeepFrames; ++frame) {
        // Ageing happens here: the loop makes kKeepFrames + 1 of these calls, just enough to drop
        // a text that is not asked for again. Multiples of 3 below 300 are renewed in each round,
        // which leaves 100.
        cache.BeginFrame();
        for (int i = 0; i < 300; i += 3) cache.Get(*font, textOf(i), style, 200, 50);
    }
    EXPECT_EQ(cache.Size(), 100u);
    // Those kept are still found after the others were taken out of the table.
    const uint64_t before = cache.Layouts();
    for (int i = 0; i < 300; i += 3) ExpectSameAsFresh(textOf(i), style, 5, 5, 200, 50);
    EXPECT_EQ(cache.Layouts(), before);
    // A dropped text comes back as a new layout.
    ExpectSameAsFresh(textOf(1), style, 5, 5, 200, 50);
    // Index 1 is no multiple of 3, so its text was among those dropped.
    EXPECT_EQ(cache.Layouts(), before + 1);
}

TEST_F(TextLayoutCacheTest, MoreTextsThanEntriesInOneFrameAreStillLaidOutRight) {
    const TextStyle style;
    // Twenty texts more than the table can hold, with no BeginFrame between them, so none becomes
    // old enough to drop. The last twenty must still be laid out correctly while the size stays at
    // the limit.
    const int texts = static_cast<int>(TextLayoutCache::kMaxEntries) + 20;
    for (int i = 0; i < texts; ++i) ExpectSameAsFresh("#" + std::to_string(i), style, 1, 2, 100, 40);
    EXPECT_EQ(cache.Size(), TextLayoutCache::kMaxEntries);
    // Once the frame is over and they are unused, their entries serve new texts.
    for (uint32_t frame = 0; frame <= TextLayoutCache::kKeepFrames; ++frame) cache.BeginFrame();
    EXPECT_EQ(cache.Size(), 0u);
    ExpectSameAsFresh("again", style, 1, 2, 100, 40);
    EXPECT_EQ(cache.Size(), 1u);
}

TEST_F(TextLayoutCacheTest, ACounterThatChangesEveryFrameReusesDroppedStorage) {
    const TextStyle style;
    std::string text;
    auto frame = [&](int i) {
        cache.BeginFrame();
        text = "$" + std::to_string(100000 + i);  // short: kept inside the string itself
        cache.Get(*font, text, style, 200, 50);
        cache.Get(*font, "Coins", style, 200, 50);
    };
    // These frames let the cache reach a steady state before allocations are counted. Should
    // kKeepFrames grow beyond them, no counter text would have been dropped yet when counting
    // starts.
    for (int i = 0; i < 50; ++i) frame(i);
    const long before = AllocationCount();
    for (int i = 50; i < 250; ++i) frame(i);
    EXPECT_EQ(AllocationCount() - before, 0);
    // The bound is the current counter text, those of the kKeepFrames frames before it, and
    // "Coins", which is renewed in each frame.
    EXPECT_LE(cache.Size(), TextLayoutCache::kKeepFrames + 2);
}

}  // namespace
}  // namespace engine
