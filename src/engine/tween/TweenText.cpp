#include "tween/TweenText.h"

namespace engine {

namespace {

// Length of the rich-text tag starting at i, or 0 when text[i] starts none.
// Same tags the text widgets interpret: b, i, size=..., color=...
size_t TagLength(std::string_view text, size_t i) {
    if (text[i] != '<') return 0;
    size_t end = text.find('>', i);
    if (end == std::string_view::npos) return 0;
    std::string_view tag = text.substr(i + 1, end - i - 1);
    if (!tag.empty() && tag[0] == '/') tag.remove_prefix(1);
    bool known = tag == "b" || tag == "i" || tag.rfind("size", 0) == 0 || tag.rfind("color", 0) == 0;
    return known ? end - i + 1 : 0;
}

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

size_t TypedTextLength(std::string_view text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size();) {
        if (size_t tag = TagLength(text, i)) {
            i += tag;
            continue;
        }
        if (!IsContinuation(text[i])) ++count;
        ++i;
    }
    return count;
}

void TypedTextPrefix(std::string_view text, size_t visible, std::string& out) {
    out.clear();
    size_t shown = 0;
    for (size_t i = 0; i < text.size();) {
        if (size_t tag = TagLength(text, i)) {
            out.append(text.data() + i, tag);
            i += tag;
            continue;
        }
        // One code point: its lead byte and continuation bytes.
        size_t j = i + 1;
        while (j < text.size() && IsContinuation(text[j])) ++j;
        if (shown < visible) {
            out.append(text.data() + i, j - i);
            ++shown;
        }
        i = j;
    }
}

}  // namespace engine
