/*
 * Converts numbers, angles and colours between values and a stable text form. The common aim is
 * that a value read from text and written again gives the same text, so the conversions rely on
 * shortest decimal forms, fixed rounding or exact 1/255 steps. HexColor undoes ParseHexColor and
 * declines a colour it can't reproduce.
 */
#include "scenefile/SceneFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine::scene_format {

std::string FormatNumber(double value) {
    // to_chars picks the shorter spelling and would write 100000 as 1e+05; this branch keeps whole
    // numbers below 1e15 in plain digits.
    if (std::isfinite(value) && std::fabs(value) < 1e15 && value == std::floor(value)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return buf;
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

double FloatToShortDouble(float value) {
    if (!std::isfinite(value)) return 0.0;
    char buf[64];
    // A plain cast of 0.1f gives 0.10000000149011612; going through the text "0.1" gives the
    // double 0.1.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, value);
    *res.ptr = '\0';
    return std::strtod(buf, nullptr);
}

double TidyDegrees(float degrees) {
    double d = std::round(static_cast<double>(degrees) * 1e4) / 1e4;
    // fmod keeps the sign, so -450 becomes -90 here and 270 below.
    d = std::fmod(d, 360.0);
    if (d < 0) d += 360.0;
    if (d >= 360.0 || d == 0.0) d = 0.0;  // also turns -0 into 0
    return d;
}

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Color> ParseHexColor(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        int hi = HexDigit(text[1 + i * 2]), lo = HexDigit(text[2 + i * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{ch[0], ch[1], ch[2], ch[3]};
}

std::optional<std::string> HexColor(const Color& c) {
    const float ch[4] = {c.r, c.g, c.b, c.a};
    int bytes[4];
    for (int i = 0; i < 4; ++i) {
        float scaled = ch[i] * 255.0f;
        // Written as a negated range so that NaN fails too, before lround sees it.
        if (!(scaled >= 0.0f && scaled <= 255.0f)) return std::nullopt;
        int b = static_cast<int>(std::lround(scaled));
        // Same division as in ParseHexColor, so parsed colours match exactly; 0.5 scales to 127.5,
        // rounds to 128, and 128/255 is not 0.5.
        if (static_cast<float>(b) / 255.0f != ch[i]) return std::nullopt;
        bytes[i] = b;
    }
    char buf[16];
    if (bytes[3] == 255)
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", bytes[0], bytes[1], bytes[2]);
    else
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
    return std::string(buf);
}

}  // namespace engine::scene_format
