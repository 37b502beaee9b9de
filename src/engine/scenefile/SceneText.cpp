// Reading a scene file's JSON text: the limits checked on the raw text, the
// parse, and positions for syntax problems.
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>

#include "scenefile/SceneLoaderParts.h"

namespace engine::scene_load {

// Turns JSON text into a DataValue tree, or into problems with a line and column. Parse drives it:
// it checks the size, lets PrescanText look for what must stop the load, feeds the text through
// the JSON parser into TreeBuilder, and finally reports the keys given twice. Positions travel as
// byte offsets and become lines and columns only when a problem is written. The views in a Prescan
// point into the text, which must outlive them.
std::string Describe(const DataValue& v) {
    switch (v.GetKind()) {
        case DataValue::Kind::Null:
            return "null";
        case DataValue::Kind::Bool:
            return v.AsBool() ? "true" : "false";
        case DataValue::Kind::Number:
            return "a number";
        case DataValue::Kind::String:
            return "a text";
        case DataValue::Kind::Array:
            return "an array";
        case DataValue::Kind::Object:
            return "an object";
    }
    return "a value of no scene type";
}

namespace {

using Json = nlohmann::ordered_json;

// Builds the DataValue tree straight from the parser's events, and keeps
// the parser's first error with its position.
class TreeBuilder final : public nlohmann::json_sax<Json> {
public:
    // `lastKeyWins`: a key written twice in one object keeps its first place
    // and its last value, as a parsed JSON object would (only asked for when
    // the text has such keys: they are reported, and cost a lookup each).
    explicit TreeBuilder(bool lastKeyWins) : lastKeyWins_(lastKeyWins) {}

    // Moves the tree out, so it is to be taken once, after a parse that succeeded.
    DataValue TakeRoot() { return std::move(root_); }
    size_t ErrorAt() const { return errorAt_; }
    const std::string& Error() const { return error_; }

    bool null() override { return Add(DataValue()); }
    bool boolean(bool v) override { return Add(DataValue::Bool(v)); }
    // Numbers of every form end as doubles, so whole numbers beyond 2^53 may be rounded:
    // 9007199254740993 becomes 9007199254740992.
    bool number_integer(number_integer_t v) override {
        return Add(DataValue::Number(static_cast<double>(v)));
    }
    bool number_unsigned(number_unsigned_t v) override {
        return Add(DataValue::Number(static_cast<double>(v)));
    }
    bool number_float(number_float_t v, const string_t&) override { return Add(DataValue::Number(v)); }
    bool string(string_t& v) override { return Add(DataValue::String(std::move(v))); }
    bool binary(binary_t&) override { return Add(DataValue()); }  // JSON text has none
    bool start_object(std::size_t) override {
        open_.push_back({true, {}, {}, {}});
        return true;
    }
    // The key waits in the open level until its value is complete, which may be after many nested
    // events.
    bool key(string_t& k) override {
        open_.back().key = std::move(k);
        return true;
    }
    bool end_object() override {
        // The level is taken off the stack before Add runs, because the finished object belongs to
        // the level around it.
        Level level = std::move(open_.back());
        open_.pop_back();
        if (lastKeyWins_) KeepLastOfEachKey(level.members);
        return Add(DataValue::Object(std::move(level.members)));
    }
    bool start_array(std::size_t) override {
        open_.push_back({false, {}, {}, {}});
        return true;
    }
    bool end_array() override {
        Level level = std::move(open_.back());
        open_.pop_back();
        return Add(DataValue::Array(std::move(level.items)));
    }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        // The parser's text carries its own prefix and position; keep the reason.
        const std::string what = ex.what();
        const size_t col = what.find("column ");
        const size_t colon = col == std::string::npos ? std::string::npos : what.find(": ", col);
        const size_t close = what.find("] ");
        error_ = colon != std::string::npos   ? what.substr(colon + 2)
                 : close != std::string::npos ? what.substr(close + 2)
                                              : what;
        // The parser counts the characters it has read, so the last one read stands one lower.
        // Returning false ends the parse, which is why there is only ever one error to keep.
        errorAt_ = position > 0 ? position - 1 : 0;
        return false;
    }

private:
    // One array or object still being read. An object fills key and members, an array fills items;
    // the other parts stay empty.
    struct Level {
        bool object;
        std::string key;
        std::vector<DataValue::Member> members;
        std::vector<DataValue> items;
    };

    // Puts a finished value where it belongs: the root if nothing is open, otherwise the innermost
    // open object or array.
    bool Add(DataValue v) {
        if (open_.empty()) {
            root_ = std::move(v);
        } else if (open_.back().object) {
            open_.back().members.emplace_back(std::move(open_.back().key), std::move(v));
        } else {
            open_.back().items.push_back(std::move(v));
        }
        return true;
    }

    // For a:1, b:2, a:3 the result is a:3, b:2. The map remembers the place of each key in kept,
    // so a repeated key replaces the value there.
    static void KeepLastOfEachKey(std::vector<DataValue::Member>& members) {
        std::unordered_map<std::string, size_t> first;
        std::vector<DataValue::Member> kept;
        for (DataValue::Member& m : members) {
            auto [it, fresh] = first.emplace(m.first, kept.size());
            if (fresh)
                kept.push_back(std::move(m));
            else
                kept[it->second].second = std::move(m.second);
        }
        members = std::move(kept);
    }

    bool lastKeyWins_;
    std::vector<Level> open_;
    DataValue root_;
    std::string error_;
    size_t errorAt_ = 0;
};

}  // namespace

// Goes through the text once with a stack of open brackets. It does not check the syntax: on
// malformed text it just has to end without reading past the end, and the parser then reports what
// is wrong.
Prescan PrescanText(std::string_view text, const SceneLimits& limits) {
    struct Frame {
        bool object = false;
        // True after "{" or a comma in an object, until the key is read. This is what tells a key
        // from a text that is a value.
        bool expectKey = false;
        std::vector<std::pair<std::string_view, size_t>> keys;
    };
    Prescan out;
    // Frame 0 stands for the text outside any bracket, so depth is also the index of the innermost
    // frame. Frames are kept after closing and reused.
    std::vector<Frame> frames(1);
    size_t depth = 0;
    auto closeObject = [&](Frame& f) {
        if (f.keys.size() < 2) return;
        // Sorting by key and then position brings equal keys together in text order. With a at 1,
        // b at 8 and a at 15, the pair 1 and 15 become neighbours and 15 is reported; a key
        // written three times is reported twice.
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
            // A backslash skips the character after it, so an escaped quote does not end the text.
            // On an unfinished text i can pass the end, hence the min below.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            Frame& f = frames[depth];
            if (depth > 0 && f.object && f.expectKey) {
                // Tested before the key is added: with a limit of 3, three keys pass and the
                // fourth stops the load at its opening quote.
                if (f.keys.size() >= limits.maxObjectKeys)
                    return stop(begin - 1,
                                "an object with more than " + std::to_string(limits.maxObjectKeys) + " keys");
                f.keys.emplace_back(text.substr(begin, std::min(i, text.size()) - begin), begin - 1);
                f.expectKey = false;
            }
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i + 1;
            // strchr also finds the terminating zero of its list, so a zero byte in the text must
            // be ruled out separately.
            while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) != nullptr &&
                   text[end] != '\0')
                ++end;
            const std::string token(text.substr(i, end - i));
            errno = 0;
            const double value = std::strtod(token.c_str(), nullptr);
            // ERANGE is set for numbers too small as well: 1e-400 passes because its value is not
            // infinite, while 1e400 stops here. errno is cleared beforehand because strtod does
            // not reset it.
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
            // The frame is referred to only after this resize, which may move all frames.
            if (frames.size() <= depth) frames.resize(depth + 1);
            Frame& f = frames[depth];
            f.object = c == '{';
            f.expectKey = f.object;
            // The frame may still hold the keys of an earlier object at this depth; kept, they
            // would count as duplicates in this one.
            f.keys.clear();
        } else if (c == ']' || c == '}') {
            if (depth == 0) break;  // the parser reports the stray bracket
            if (frames[depth].object) closeObject(frames[depth]);
            --depth;
        } else if (c == ',') {
            if (depth > 0 && frames[depth].object) frames[depth].expectKey = true;
        }
    }
    // Objects are checked as they close, inner before outer: {"a":1,"a":{"c":1,"c":2}} gives 18
    // and then 7. Parse needs them in rising order to count lines in one pass.
    std::sort(out.duplicates.begin(), out.duplicates.end());
    return out;
}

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

bool ToFloat(double d, float& out) {
    // Halfway between FLT_MAX and 2^128, about 3.40282357e38. From this point on a double would
    // round to infinity as a float, so the limit itself is refused.
    static const double kLimit = (2.0 - std::ldexp(1.0, -24)) * std::ldexp(1.0, 127);
    // Written as a negated "less than" so that NaN is refused too. On failure out is left alone.
    if (!(std::fabs(d) < kLimit)) return false;
    // Values just above FLT_MAX, such as 3.4028235e38, are set to FLT_MAX by hand, since
    // converting a double outside the float range is undefined.
    out = std::fabs(d) > FLT_MAX ? (d > 0 ? FLT_MAX : -FLT_MAX) : static_cast<float>(d);
    return true;
}

void Loader::SyntaxProblem(const std::string& file, std::string_view text, size_t pos, std::string message) {
    if (capped_) return;
    size_t before = result_.problems.size();
    Problem(file, nullptr, {}, std::move(message));
    // The position may be written only into the problem just added; if the list did not grow or
    // the cap was reached, the last entry may be another one.
    if (result_.problems.size() == before || capped_) return;
    SceneProblem& p = result_.problems.back();
    LineColumn(text, pos, p.line, p.column);
}

// Writes out only when the text parses. Keys given twice are reported but do not fail the parse:
// the last value is used.
bool Loader::Parse(std::string_view text, const std::string& file, DataValue& out) {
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
    // Merging repeated keys costs a map for each object, so it is turned on only when the scan
    // found some.
    TreeBuilder builder(!scan.duplicates.empty());
    if (!Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                         /*strict=*/true, /*ignore_comments=*/true)) {
        SyntaxProblem(file, text, builder.ErrorAt(), builder.Error());
        return false;
    }
    out = builder.TakeRoot();
    // Positions are in order: count lines as we go instead of from the start.
    int line = 1;
    size_t lineStart = 0, scanned = 0;
    for (const auto& [pos, key] : scan.duplicates) {
        if (capped_) break;
        // scanned, line and lineStart carry over from one duplicate to the next, so the text is
        // read at most once however many there are.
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
