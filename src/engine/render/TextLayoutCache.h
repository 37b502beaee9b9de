#pragma once
// Laid-out interface texts kept from frame to frame. Most texts on screen do
// not change between frames, and laying one out (tags, wrapping, alignment)
// costs far more than reading its quads back. Layouts are kept at the origin
// and keyed by everything that shapes them except the position (text bytes,
// style, rectangle size), so one entry serves every item with the same text
// and style wherever it stands; the caller adds the position to each corner,
// which gives exactly what FontAtlas::Layout gives at that position.
//
// Bounded: at most kMaxEntries layouts, and one not asked for during
// kKeepFrames frames is dropped and its storage reused by the next new text.
// Once the texts of a screen have been seen, frames allocate nothing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/FontAtlas.h"

namespace engine {

class TextLayoutCache {
public:
    static constexpr uint32_t kMaxEntries = 1024;
    static constexpr uint32_t kKeepFrames = 8;
    // Characters and glyph quads each entry holds without growing.
    static constexpr size_t kEntryReserve = 32;
    // Entries made with that room at the first text: a busy screen's worth
    // (a notice popping in lays its text out anew at each size it passes
    // through, and every one is kept kKeepFrames frames).
    static constexpr size_t kPreparedEntries = 128;

    // Starts a frame: drops the layouts not asked for in the last kKeepFrames frames.
    void BeginFrame();
    // The text's glyph quads laid out at the origin in a width x height
    // rectangle (pixels), kept or laid out now. Valid until the next Get,
    // BeginFrame or Clear.
    std::span<const GlyphQuad> Get(FontAtlas& font, std::string_view text, const TextStyle& style,
                                   float width, float height);
    void Clear();

    size_t Size() const { return live_; }            // layouts kept
    uint64_t Layouts() const { return layouts_; }    // texts laid out (not found kept) so far
    uint64_t Requests() const { return requests_; }  // calls of Get so far

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;
    static constexpr size_t kKeyWords = 9;
    // The style and rectangle as bits: equal bits lay out equally.
    struct Key {
        uint32_t words[kKeyWords];
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        uint64_t hash = 0;
        Key key{};
        uint32_t lastFrame = 0;
        bool live = false;
        std::string text;
        std::vector<GlyphQuad> quads;
    };
    static Key MakeKey(const TextStyle& style, float width, float height);
    static uint64_t Hash(std::string_view text, const Key& key);
    size_t Home(uint64_t hash) const { return static_cast<size_t>(hash) & (index_.size() - 1); }
    void Erase(uint32_t entry);

    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;       // entries dropped, ready for reuse
    std::vector<uint32_t> index_;      // open addressing (linear probing) into entries_
    std::vector<GlyphQuad> overflow_;  // a layout when every entry is in use
    uint32_t frame_ = 0;
    size_t live_ = 0;
    uint64_t layouts_ = 0, requests_ = 0;
};

}  // namespace engine
