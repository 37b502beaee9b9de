// Reading a scene file's JSON text: the limits checked on the raw text, the
// parse, and positions for syntax problems.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/scene/SceneLoaderParts.h"

namespace engine::scene_load {

// Turns scene text into a Json value and converts values for the loader. Parse checks the byte
// size, runs PrescanText over the raw characters and only then calls the JSON parser, so text over
// a limit is refused before a value is built from it. Repeated keys come out of the same scan but
// are reported after a successful parse. Describe and ToData take parsed values, and ToFloat
// narrows a number.
std::string Describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "a value of no scene type";
    }
}

// One pass that follows strings, numbers, comments and brackets; grammar is left to the parser.
// The first limit broken ends the scan. The keys returned are views into text, which must outlive
// them.
Prescan PrescanText(std::string_view text, const SceneLimits& limits) {
    struct Frame {
        bool object = false;
        bool expectKey = false;
        std::vector<std::pair<std::string_view, size_t>> keys;
    };
    Prescan out;
    std::vector<Frame> frames(1);
    size_t depth = 0;
    auto closeObject = [&](Frame& f) {
        if (f.keys.size() < 2) return;
        // Sorting by key and then offset puts equal keys side by side, earliest first: a key at
        // offsets 5, 20 and 40 is reported at 20 and 40.
        std::sort(f.keys.begin(), f.keys.end());
        for (size_t k = 1; k < f.keys.size(); ++k)
            if (f.keys[k].first == f.keys[k - 1].first)
                out.duplicates.emplace_back(f.keys[k].second, f.keys[k].first);
    };
    auto stop = [&](size_t at, std::string problem) {
        out.problem = std::move(problem);
        out.problemAt = at;
        return out;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            size_t begin = i + 1;
            // A backslash skips the character after it, so an escaped quote does not end the
            // string. When the text ends in a backslash, i lands one past the end, hence the
            // std::min on the key's length.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            Frame& f = frames[depth];
            if (depth > 0 && f.object && f.expectKey) {
                if (f.keys.size() >= limits.maxObjectKeys)
                    return stop(begin - 1,
                                "an object with more than " + std::to_string(limits.maxObjectKeys) + " keys");
                f.keys.emplace_back(text.substr(begin, std::min(i, text.size()) - begin), begin - 1);
                f.expectKey = false;
            }
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i + 1;
            // strchr also matches the terminating zero of its list, so a zero byte in the text
            // needs its own test.
            while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) != nullptr &&
                   text[end] != '\0')
                ++end;
            const std::string token(text.substr(i, end - i));
            errno = 0;
            const double value = std::strtod(token.c_str(), nullptr);
            // strtod may report ERANGE for tiny numbers too; the infinity test lets 1e-400 through
            // and stops 1e400.
            if (errno == ERANGE && std::isinf(value))
                return stop(i, "number " + token + " is too large (the largest is about 1.8e308)");
            i = end - 1;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            i = text.find('\n', i);
            if (i == std::string_view::npos) break;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t e = text.find("*/", i + 2);
            if (e == std::string_view::npos) break;
            i = e + 1;
        } else if (c == '[' || c == '{') {
            if (static_cast<int>(++depth) > limits.maxDepth)
                return stop(i, "nesting deeper than " + std::to_string(limits.maxDepth) + " levels");
            // Later objects at the same depth reuse the frame. The reference is taken after the
            // resize, which can move the frames.
            if (frames.size() <= depth) frames.resize(depth + 1);
            Frame& f = frames[depth];
            f.object = c == '{';
            f.expectKey = f.object;
            f.keys.clear();
        } else if (c == ']' || c == '}') {
            if (depth == 0) break;  // the parser reports the stray bracket
            if (frames[depth].object) closeObject(frames[depth]);
            --depth;
        } else if (c == ',') {
            if (depth > 0 && frames[depth].object) frames[depth].expectKey = true;
        }
    }
    // Inner objects close before the ones around them, so offsets arrive out of order, and Parse
    // counts lines in a single forward pass.
    std::sort(out.duplicates.begin(), out.duplicates.end());
    return out;
}

// Both results start at 1 and the column counts bytes. If a line starts at offset 2, offset 4 is
// column 4 - 2 + 1 = 3. An offset past the end counts as the end.
void LineColumn(std::string_view text, size_t pos, int& line, int& column) {
    pos = std::min(pos, text.size());
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < pos; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    column = static_cast<int>(pos - lineStart) + 1;
}

DataValue ToData(const Json& v) {
    switch (v.type()) {
        case Json::value_t::boolean:
            return DataValue::Bool(v.get<bool>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return DataValue::Number(v.get<double>());
        case Json::value_t::string:
            return DataValue::String(v.get<std::string>());
        case Json::value_t::array: {
            DataValue a = DataValue::Array();
            for (const Json& e : v) a.Push(ToData(e));
            return a;
        }
        case Json::value_t::object: {
            DataValue o = DataValue::Object();
            for (auto it = v.begin(); it != v.end(); ++it) o.Set(it.key(), ToData(it.value()));
            return o;
        }
        default:
            return DataValue();
    }
}

bool ToFloat(double d, float& out) {
    // The limit lies halfway between FLT_MAX and 2^128: below it a number rounds to FLT_MAX, from
    // there on to infinity. The negated comparison also refuses NaN, and out is then left
    // unchanged.
    static const double kLimit = (2.0 - std::ldexp(1.0, -24)) * std::ldexp(1.0, 127);
    if (!(std::fabs(d) < kLimit)) return false;
    // Just above FLT_MAX the result is chosen by hand, because the language does not promise what
    // the cast would give there.
    out = std::fabs(d) > FLT_MAX ? (d > 0 ? FLT_MAX : -FLT_MAX) : static_cast<float>(d);
    return true;
}

void Loader::SyntaxProblem(const std::string& file, std::string_view text, size_t pos, std::string message) {
    if (capped_) return;
    size_t before = result_.problems.size();
    Problem(file, nullptr, {}, std::move(message));
    // When no entry was added, or the cap has been reached, the last entry is left alone so that
    // it does not get this position.
    if (result_.problems.size() == before || capped_) return;
    SceneProblem& p = result_.problems.back();
    LineColumn(text, pos, p.line, p.column);
}

// True means that the text parsed, not that it had no problems: repeated keys are recorded and
// still return true.
bool Loader::Parse(std::string_view text, const std::string& file, Json& out) {
    if (text.size() > kMaxSceneFileBytes) {
        Problem(file, nullptr, {},
                "file is " + std::to_string(text.size()) + " bytes; the limit is " +
                    std::to_string(kMaxSceneFileBytes) + " bytes (8 MiB)");
        return false;
    }
    Prescan scan = PrescanText(text, limits_);
    if (!scan.problem.empty()) {
        SyntaxProblem(file, text, scan.problemAt, scan.problem);
        return false;
    }
    try {
        out = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                          /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        // The parser's text carries its own prefix and position; keep the reason.
        std::string what = e.what();
        size_t col = what.find("column ");
        size_t colon = col == std::string::npos ? std::string::npos : what.find(": ", col);
        std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        // The parser counts bytes from 1, so 5 becomes offset 4, and 0 stays 0 instead of wrapping
        // round.
        size_t pos = e.byte > 0 ? e.byte - 1 : 0;
        SyntaxProblem(file, text, pos, reason);
        return false;
    } catch (const Json::exception& e) {
        std::string what = e.what();
        size_t close = what.find("] ");
        Problem(file, nullptr, {}, close == std::string::npos ? what : what.substr(close + 2));
        return false;
    }
    // Positions are in order: count lines as we go instead of from the start.
    int line = 1;
    size_t lineStart = 0, scanned = 0;
    for (const auto& [pos, key] : scan.duplicates) {
        if (capped_) break;
        for (; scanned < pos; ++scanned)
            if (text[scanned] == '\n') {
                ++line;
                lineStart = scanned + 1;
            }
        Problem(file, nullptr, {}, "key \"" + std::string(key) + "\" is given twice in one object");
        if (!capped_) {
            result_.problems.back().line = line;
            result_.problems.back().column = static_cast<int>(pos - lineStart) + 1;
        }
    }
    return true;
}

}  // namespace engine::scene_load
