#pragma once
// Small pieces for reading the engine's hand-written text formats (input
// scripts, animator controller lines): trimming and strict number reading.
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace engine {

// `s` without the spaces, tabs and carriage returns at either end.
inline std::string_view TrimBlanks(std::string_view s) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The whole of `w` as a finite floating-point number ("+" allowed in front);
// false for anything else, leaving `out` unspecified.
template <class T>
bool ParseFiniteNumber(std::string_view w, T& out) {
    if (!w.empty() && w.front() == '+') w.remove_prefix(1);
    if (w.empty()) return false;
    const char* end = w.data() + w.size();
    auto [p, ec] = std::from_chars(w.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

}  // namespace engine
