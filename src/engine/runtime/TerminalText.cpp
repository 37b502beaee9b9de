#include "runtime/TerminalText.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {

// The length of the UTF-8 sequence at the start of `s`, or 0 when it is not
// one (a stray continuation byte, an overlong or cut-off sequence).
size_t Utf8Length(std::string_view s) {
    const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = b(0);
    size_t n = 0;
    if (lead >= 0xc2 && lead <= 0xdf)
        n = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
        n = 3;
    else if (lead >= 0xf0 && lead <= 0xf4)
        n = 4;
    else
        return 0;
    if (s.size() < n) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((b(i) & 0xc0) != 0x80) return 0;
    if (n == 3 && lead == 0xe0 && b(1) < 0xa0) return 0;   // overlong
    if (n == 3 && lead == 0xed && b(1) >= 0xa0) return 0;  // a surrogate
    if (n == 4 && lead == 0xf0 && b(1) < 0x90) return 0;   // overlong
    if (n == 4 && lead == 0xf4 && b(1) >= 0x90) return 0;  // past U+10FFFF
    // U+0080 to U+009F are control characters too (C1: a terminal may take
    // U+009B as the start of an escape sequence).
    if (n == 2 && lead == 0xc2 && b(1) < 0xa0) return 0;
    return n;
}

void Escape(std::string& out, unsigned char c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02x", c);
    out += buf;
}

}  // namespace

std::string TerminalLine(std::string_view text, size_t maxBytes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 16);
    size_t i = 0;
    while (i < text.size() && out.size() < maxBytes) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
            ++i;
        } else if (c >= 0x80) {
            const size_t n = Utf8Length(text.substr(i));
            if (n == 0) {
                Escape(out, c);
                ++i;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
        } else {
            Escape(out, c);
            ++i;
        }
    }
    if (i < text.size()) out += "... (" + std::to_string(text.size() - i) + " more bytes)";
    return out;
}

std::string TerminalLines(std::string_view text, size_t maxBytes) {
    std::string out;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        out += TerminalLine(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start),
            maxBytes);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace engine
