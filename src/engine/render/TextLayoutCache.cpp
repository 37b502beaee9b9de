#include "render/TextLayoutCache.h"

#include <bit>

namespace engine {
namespace {

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

}  // namespace

TextLayoutCache::Key TextLayoutCache::MakeKey(const TextStyle& style, float width, float height) {
    const uint32_t flags = static_cast<uint32_t>(style.anchor) | (style.bold ? 1u << 8 : 0u) |
                           (style.richText ? 1u << 9 : 0u) | (style.wrap ? 1u << 10 : 0u);
    return Key{{std::bit_cast<uint32_t>(style.fontSize), std::bit_cast<uint32_t>(style.tagScale),
                std::bit_cast<uint32_t>(style.color.r), std::bit_cast<uint32_t>(style.color.g),
                std::bit_cast<uint32_t>(style.color.b), std::bit_cast<uint32_t>(style.color.a),
                std::bit_cast<uint32_t>(width), std::bit_cast<uint32_t>(height), flags}};
}

uint64_t TextLayoutCache::Hash(std::string_view text, const Key& key) {
    uint64_t h = kFnvOffset;
    for (char c : text) h = (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
    for (uint32_t w : key.words) h = (h ^ w) * kFnvPrime;
    // FNV's low bits mix poorly and the table is indexed by them.
    return h ^ (h >> 29);
}

void TextLayoutCache::BeginFrame() {
    ++frame_;
    if (live_ == 0) return;
    for (uint32_t e = 0; e < entries_.size(); ++e) {
        Entry& entry = entries_[e];
        if (entry.live && frame_ - entry.lastFrame > kKeepFrames) Erase(e);
    }
}

std::span<const GlyphQuad> TextLayoutCache::Get(FontAtlas& font, std::string_view text,
                                                const TextStyle& style, float width, float height) {
    ++requests_;
    if (index_.empty()) {
        // Twice the entries: probes stay short at the fullest.
        index_.assign(size_t{kMaxEntries} * 2, kEmpty);
        free_.reserve(kMaxEntries);
        entries_.reserve(kMaxEntries);
        entries_.resize(kPreparedEntries);
        for (size_t i = kPreparedEntries; i-- > 0;) {
            entries_[i].text.reserve(kEntryReserve);
            entries_[i].quads.reserve(kEntryReserve);
            free_.push_back(static_cast<uint32_t>(i));
        }
    }
    const Key key = MakeKey(style, width, height);
    const uint64_t hash = Hash(text, key);
    const size_t mask = index_.size() - 1;
    size_t slot = Home(hash);
    for (; index_[slot] != kEmpty; slot = (slot + 1) & mask) {
        Entry& entry = entries_[index_[slot]];
        if (entry.hash == hash && entry.key == key && entry.text == text) {
            entry.lastFrame = frame_;
            return entry.quads;
        }
    }
    ++layouts_;
    uint32_t e = kEmpty;
    if (!free_.empty()) {
        e = free_.back();
        free_.pop_back();
    } else if (entries_.size() < kMaxEntries) {
        e = static_cast<uint32_t>(entries_.size());
        // Room for a usual label from the start: a dropped entry is reused
        // by whatever text comes next (an amount one digit longer), which
        // then finds the storage it needs.
        Entry& made = entries_.emplace_back();
        made.text.reserve(kEntryReserve);
        made.quads.reserve(kEntryReserve);
    } else {
        overflow_.clear();
        font.Layout(text, style, 0, 0, width, height, overflow_);
        return overflow_;
    }
    Entry& entry = entries_[e];
    entry.hash = hash;
    entry.key = key;
    entry.lastFrame = frame_;
    entry.live = true;
    entry.text.assign(text);  // reuses the storage of the text it replaces
    entry.quads.clear();
    font.Layout(text, style, 0, 0, width, height, entry.quads);
    index_[slot] = e;
    ++live_;
    return entry.quads;
}

void TextLayoutCache::Erase(uint32_t e) {
    Entry& entry = entries_[e];
    const size_t mask = index_.size() - 1;
    size_t hole = Home(entry.hash);
    while (index_[hole] != e) hole = (hole + 1) & mask;
    // Backward-shift deletion: pull later members of the probe run into the
    // hole unless that would put them before their home slot.
    for (size_t j = (hole + 1) & mask; index_[j] != kEmpty; j = (j + 1) & mask) {
        const size_t home = Home(entries_[index_[j]].hash);
        const bool stays = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!stays) {
            index_[hole] = index_[j];
            hole = j;
        }
    }
    index_[hole] = kEmpty;
    entry.live = false;
    free_.push_back(e);
    --live_;
}

void TextLayoutCache::Clear() {
    for (uint32_t e = 0; e < entries_.size(); ++e)
        if (entries_[e].live) Erase(e);
}

}  // namespace engine
