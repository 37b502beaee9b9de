/*
 * Converts between script text and InputScript. ParseInputScript walks the text line by line,
 * hands the lines about how a run began to ParseHeaderLine and turns each 'at' line into an
 * InputCommand. Refused lines are collected instead of ending the parse, but a single one makes
 * the whole script fail. FormatInputCommand and FormatStoreLine go the other way, writing one line
 * without its newline, so a change to the syntax on one side needs the same change on the other.
 */
#include "platform/input/InputScript.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/FileIo.h"
#include "platform/core/TextParse.h"
#include "platform/input/InputFrame.h"

namespace engine {
namespace {

// Splits at runs of spaces and tabs. The words are views into s, so the text behind it must
// outlive them. No word is ever empty, which is why callers may use front() on one.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t b = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

bool ParseNumber(std::string_view w, double& out) {
    return ParseFiniteNumber(w, out);
}

// A float as "%.9g" writes it: a number, "inf", "-inf" or "nan".
bool ParseStoredFloat(std::string_view w, double& out) {
    if (w == "inf" || w == "-inf" || w == "nan" || w == "-nan") {
        // The sign of a "-nan" is dropped: both spellings read as the same nan.
        out = w == "inf" ? HUGE_VAL : w == "-inf" ? -HUGE_VAL : std::nan("");
        return true;
    }
    // The caller narrows the value to float. A finite number too large for one, such as 1e39, is
    // refused here because that conversion would be undefined.
    return ParseFiniteNumber(w, out) && std::fabs(out) <= static_cast<double>(FLT_MAX);
}

// The rest of the line after the first `skip` words, as written (key names
// such as "left alt" contain a space).
std::string_view RestAfterWords(std::string_view line, size_t skip) {
    // Steps over blanks and then a word, `skip` times: for "at 1 key left alt" and skip 3 the rest
    // is "left alt". With too few words i stops at the end and the result is empty.
    size_t i = 0;
    for (size_t w = 0; w < skip; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    return TrimBlanks(line.substr(i));
}

template <class T>
bool ParseWhole(std::string_view w, T& out) {
    // from_chars stops at the first character that does not fit, so the end must be compared too:
    // "12x" is refused. A number too large for T fails through ec, and a minus sign is refused
    // when T is unsigned.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size();
}

// The lines that say how a recorded run began.
template <class Fail>
void ParseHeaderLine(std::string_view line, const std::vector<std::string_view>& w, InputScript& script,
                     Fail& fail) {
    const std::string_view verb = w[0];
    if (verb == "store") {
        // Four words is the minimum, so that the key is never missing; more are fine, since a key
        // may contain spaces.
        if (w.size() < 4 || (w[1] != "int" && w[1] != "float")) {
            fail("expected 'store int|float VALUE KEY'");
            return;
        }
        ScriptStoreValue v;
        v.isFloat = w[1] == "float";
        // Stays 0 for an int, whose value ParseWhole puts straight into v.intValue.
        double d = 0;
        // A stored float is whatever the store held, infinity included: the
        // recorder writes it as it was, so that the replay starts from it too.
        if (v.isFloat ? !ParseStoredFloat(w[2], d) : !ParseWhole(w[2], v.intValue)) {
            fail("bad value '" + std::string(w[2]) + "' in 'store'");
            return;
        }
        v.floatValue = static_cast<float>(d);
        v.key = std::string(RestAfterWords(line, 3));
        script.store.push_back(std::move(v));
        return;
    }
    if (verb == "away") {
        ScriptAway a;
        if (w.size() != 3 || !ParseNumber(w[1], a.at) || a.at < 0.0 || !ParseNumber(w[2], a.seconds) ||
            a.seconds <= 0.0 || a.seconds > 1e9)
            return fail(
                "expected 'away SECONDS_OF_PLAY SECONDS_AWAY' (not negative; away above 0, at most 1e9)");
        // Equal times are accepted. Unlike the 'at' commands, these lines are not sorted
        // afterwards, so the order in the file has to be right already.
        if (!script.away.empty() && a.at < script.away.back().at)
            return fail("'away' lines go in time order");
        script.away.push_back(a);
        return;
    }
    // The four remaining verbs take one argument each. If such a line is repeated the last one
    // wins, while 'store' and 'away' lines add up.
    if (w.size() != 2) {
        fail("'" + std::string(verb) + "' takes 1 argument, got " + std::to_string(w.size() - 1));
        return;
    }
    if (verb == "now") {
        int64_t n = 0;
        if (!ParseWhole(w[1], n)) return fail("bad clock '" + std::string(w[1]) + "' (Unix seconds)");
        script.now = n;
    } else if (verb == "seed") {
        uint64_t n = 0;
        if (!ParseWhole(w[1], n)) return fail("bad seed '" + std::string(w[1]) + "' (a whole number >= 0)");
        script.seed = n;
    } else if (verb == "frames") {
        int64_t n = 0;
        if (!ParseWhole(w[1], n) || n < 0) return fail("bad frame count '" + std::string(w[1]) + "'");
        script.frames = n;
    } else {
        // Must be 'timescale': the caller passes only the six header verbs. A new one added there
        // needs its own branch above, or it would be read as a time scale.
        double x = 0;
        if (!ParseNumber(w[1], x) || !TimeScaleInRange(x))
            return fail("bad timescale '" + std::string(w[1]) + "' (" + std::string(kTimeScaleRangeText) +
                        ")");
        script.timeScale = x;
    }
}

}  // namespace

InputScriptResult ParseInputScript(std::string_view text, std::string_view fileName) {
    InputScript script;
    script.fileName = std::string(fileName);
    std::string errors;
    int lineNo = 0;
    size_t pos = 0;
    // `<=` gives empty text, or text ending in a newline, one last empty line, which is skipped.
    // Without a final newline, pos becomes size + 1 and ends the loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        // Moved on before any `continue` below, so a refused line cannot be read again forever.
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::string_view line = raw;
        // Cut before the words are split, so a '#' starts a comment wherever it stands in the
        // line.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = TrimBlanks(line);
        if (line.empty()) continue;

        auto fail = [&](const std::string& message) {
            if (!errors.empty()) errors += '\n';
            errors += std::string(fileName) + ":" + std::to_string(lineNo) + ": " + message;
        };
        std::vector<std::string_view> w = Words(line);
        if (w[0] == "seed" || w[0] == "frames" || w[0] == "timescale" || w[0] == "store" || w[0] == "now" ||
            w[0] == "away") {
            ParseHeaderLine(line, w, script, fail);
            continue;
        }
        if (w[0] != "at") {
            fail("expected 'at TIME COMMAND', got '" + std::string(w[0]) + "'");
            continue;
        }
        // Guarantees w[1] and w[2]; arguments from w[3] on are checked for each verb.
        if (w.size() < 3) {
            fail("expected 'at TIME COMMAND'");
            continue;
        }
        InputCommand cmd;
        cmd.line = lineNo;
        if (!ParseNumber(w[1], cmd.time) || cmd.time < 0.0) {
            fail("bad time '" + std::string(w[1]) + "' (seconds, not negative)");
            continue;
        }
        std::string_view verb = w[2];
        auto wantArgs = [&](size_t n) {
            // "at", the time and the verb are the three words not counted: "at 2 click 0.5 0.5"
            // has five words and so two arguments.
            if (w.size() - 3 == n) return true;
            fail("'" + std::string(verb) + "' takes " + std::to_string(n) + " argument" +
                 (n == 1 ? "" : "s") + ", got " + std::to_string(w.size() - 3));
            return false;
        };
        // Reads w[3] and w[4] unchecked, so wantArgs(2) has to succeed first; the `||` at the
        // calls keeps that order. Both limits are themselves allowed.
        auto twoNumbers = [&](double lo, double hi, const char* what) {
            double a = 0, b = 0;
            if (!ParseNumber(w[3], a) || !ParseNumber(w[4], b)) {
                fail("bad number in '" + std::string(verb) + "' (" + what + ")");
                return false;
            }
            if (a < lo || a > hi || b < lo || b > hi) {
                fail("'" + std::string(verb) + "' values must lie in " + what);
                return false;
            }
            cmd.value = {static_cast<float>(a), static_cast<float>(b)};
            return true;
        };
        if (verb == "stick") {
            cmd.kind = InputCommandKind::Stick;
            if (!wantArgs(2) || !twoNumbers(-1.0, 1.0, "-1...1")) continue;
        } else if (verb == "hold" || verb == "release") {
            cmd.kind = verb == "hold" ? InputCommandKind::Hold : InputCommandKind::Release;
            if (!wantArgs(0)) continue;
        } else if (verb == "click") {
            cmd.kind = InputCommandKind::Click;
            if (!wantArgs(2) || !twoNumbers(0.0, 1.0, "0...1 of the screen")) continue;
        } else if (verb == "key") {
            cmd.kind = InputCommandKind::Key;
            // Takes the rest of the line, not w[3], because of names like "left alt". Blanks
            // inside are kept as written, so two spaces between those words make an unknown key.
            std::string_view name = RestAfterWords(line, 3);
            if (name.empty()) {
                fail("'key' needs a key name");
                continue;
            }
            if (KeyIndex(name) < 0) {
                fail("unknown key '" + std::string(name) + "'");
                continue;
            }
            cmd.text = std::string(name);
        } else if (verb == "walkto") {
            cmd.kind = InputCommandKind::WalkTo;
            // One word only, so an object path with a space in it is refused here.
            if (!wantArgs(1)) continue;
            if (w[3].front() != '/') {
                fail("'walkto' needs an object path starting with '/', got '" + std::string(w[3]) + "'");
                continue;
            }
            cmd.text = std::string(w[3]);
        } else {
            fail("unknown command '" + std::string(verb) + "'");
            continue;
        }
        // Reached only by a command that passed every check, since each failure above continues
        // with the next line.
        script.commands.push_back(std::move(cmd));
    }
    if (!errors.empty()) return InputScriptResult::Fail(std::move(errors));
    // Lines may come in any order in the file. The stable sort keeps commands with equal times as
    // written, so a 'stick' placed before a 'hold' at the same time stays before it.
    std::stable_sort(script.commands.begin(), script.commands.end(),
                     [](const InputCommand& a, const InputCommand& b) { return a.time < b.time; });
    return script;
}

InputScriptResult LoadInputScript(const std::string& path, std::string_view what) {
    Result<std::string> text = ReadInputFile(path, kMaxInputScriptBytes);
    if (!text)
        return InputScriptResult::Fail(path + ": cannot read the " + std::string(what) + ": " + text.Error());
    // The path doubles as the file name that starts each error message.
    return ParseInputScript(*text, path);
}

// Writes the time but not the `frame` field, so a command set to act at a frame number loses that
// here.
std::string FormatInputCommand(const InputCommand& c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "at %.6f ", c.time);
    std::string out = buf;
    auto pair = [&](Vector2 v) {
        char b[64];
        // Four significant digits keep a stick reading in steps of 0.001 exact: 0.123 is written
        // as 0.123. A click at 0.123456 becomes 0.1235, well under a pixel off on a screen 1920
        // wide.
        std::snprintf(b, sizeof b, " %.4g %.4g", static_cast<double>(v.x), static_cast<double>(v.y));
        return std::string(b);
    };
    switch (c.kind) {
        case InputCommandKind::Stick:
            out += "stick" + pair(c.value);
            break;
        case InputCommandKind::Hold:
            out += "hold";
            break;
        case InputCommandKind::Release:
            out += "release";
            break;
        case InputCommandKind::Click:
            out += "click" + pair(c.value);
            break;
        case InputCommandKind::Key:
            out += "key " + c.text;
            break;
        case InputCommandKind::WalkTo:
            out += "walkto " + c.text;
            break;
    }
    return out;
}

bool TimeScaleInRange(double timeScale) {
    // The upper limit is tested first, so the cast to float cannot overflow. FLT_MIN is the
    // smallest normal float, so 1e-40 is refused although it is above 0. A nan fails the first
    // comparison.
    return timeScale > 0.0 && timeScale <= 1000.0 && static_cast<float>(timeScale) >= FLT_MIN;
}

std::string FormatStoreLine(const ScriptStoreValue& v) {
    char buf[64];
    if (v.isFloat)
        std::snprintf(buf, sizeof buf, "store float %.9g ", static_cast<double>(v.floatValue));
    else
        std::snprintf(buf, sizeof buf, "store int %d ", v.intValue);
    // The key is added outside the fixed buffer, so its length is not limited by it.
    return buf + v.key;
}

}  // namespace engine
