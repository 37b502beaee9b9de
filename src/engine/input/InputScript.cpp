/*
 * Reads the line-based input script format into an InputScript and writes lines of the same
 * format. ParseInputScript strips comments, passes header lines to ParseHeaderLine, reads the 'at
 * TIME COMMAND' lines itself, and gathers errors instead of stopping at the first. A recording
 * must also carry a seed and a closing end line, while a plain script may have no header lines.
 * Any error fails the whole parse; otherwise the commands come back ordered by time.
 */
#include "input/InputScript.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "input/InputFrame.h"
#include "runtime/FileIo.h"
#include "runtime/TextParse.h"

namespace engine {
namespace {

// Splits at runs of spaces and tabs. The words are views into s, which must outlive them, and none
// is empty, so callers may look at a word's first character.
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        size_t b = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        // Trailing blanks leave i equal to b, and no word is added for them.
        if (i > b) out.push_back(s.substr(b, i - b));
    }
    return out;
}

bool ParseNumber(std::string_view w, double& out) {
    return ParseFiniteNumber(w, out);
}

// A float as "%.9g" writes it: a number, "inf", "-inf" or "nan".
bool ParseStoredFloat(std::string_view w, double& out) {
    // A sign on nan is accepted but dropped, so both spellings give the same value.
    if (w == "inf" || w == "-inf" || w == "nan" || w == "-nan") {
        out = w == "inf" ? HUGE_VAL : w == "-inf" ? -HUGE_VAL : std::nan("");
        return true;
    }
    // The caller narrows the result to float, so a finite number beyond the float range, such as
    // 1e39, is refused here.
    return ParseFiniteNumber(w, out) && std::fabs(out) <= static_cast<double>(FLT_MAX);
}

// The rest of the line after the first `skip` words, as written (key names
// such as "left alt" contain a space).
std::string_view RestAfterWords(std::string_view line, size_t skip) {
    // For 'at 1.5 key left alt' and skip 3 this stops after 'key' and gives 'left alt'. With too
    // few words i ends at the line's size and the result is empty.
    size_t i = 0;
    for (size_t w = 0; w < skip; ++w) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    }
    return TrimBlanks(line.substr(i));
}

// The refused lines a parse names before it only counts them.
constexpr int kMaxRefusedLines = 20;

// A limit as messages show it ("1e+09" reads worse than "1000000000").
std::string FormatLimit(double v) {
    char buf[32];
    // Fifteen significant digits print whole limits below 1e15 without an exponent.
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

template <class T>
bool ParseWhole(std::string_view w, T& out) {
    // The number must use up the word: '12x' stops at the x and is refused. So are a leading '+',
    // a value too large for T, and a minus sign when T is unsigned.
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
    return ec == std::errc() && p == w.data() + w.size();
}

bool ParseHex(std::string_view w, uint64_t& out) {
    // Hashes are written at full width, so 2a must appear as 000000000000002a. A shortened hash is
    // refused instead of being read as a smaller number.
    if (w.size() != 16) return false;
    auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out, 16);
    return ec == std::errc() && p == w.data() + w.size();
}

// The lines of a recording that say how its run began and how it ended.
constexpr std::string_view kHeaderVerbs[] = {"seed", "frames", "timescale", "store", "now",
                                             "away", "scene",  "window",    "end"};

bool IsHeaderVerb(std::string_view verb) {
    for (std::string_view v : kHeaderVerbs)
        if (v == verb) return true;
    return false;
}

// What an input script's run takes from the command line instead.
std::string InsteadInScript(std::string_view verb) {
    if (verb == "seed") return "give the run's seed with --seed";
    if (verb == "frames") return "give the run's length with --frames or --seconds";
    if (verb == "timescale") return "give the clock's speed with --timescale";
    if (verb == "now") return "give the calendar clock with --now";
    if (verb == "away") return "give an absence with --away-at and --away-for";
    if (verb == "store") return "the run starts from the saved game of --data-dir";
    if (verb == "scene") return "give the scene with --scene";
    // Reached by 'window' and 'end', which have no option to point to.
    return "only a recording has it";
}

// One header line of a recording. `seenOn` holds the line each verb was
// first seen on (0: not yet), so a repeated line is refused.
template <class Fail>
void ParseHeaderLine(std::string_view line, const std::vector<std::string_view>& w, int lineNo,
                     const InputScriptRules& rules, std::vector<std::pair<std::string, int>>& seenOn,
                     InputScript& script, Fail& fail) {
    // The caller has checked that w[0] is a header verb. Errors go through fail, which records
    // them, so a plain return afterwards is enough.
    const std::string_view verb = w[0];
    // Each line once: a store line once per key, and any number of absences.
    std::string once = std::string(verb);
    // The key is part of the identity, not the type or value: 'store int 5 coins' and 'store float
    // 2 coins' both become 'store coins', and the second is refused.
    if (verb == "store" && w.size() >= 4) once += " " + std::string(RestAfterWords(line, 3));
    if (verb != "away") {
        for (const auto& [name, at] : seenOn)
            if (name == once)
                return fail("'" + once + "' appears twice (first on line " + std::to_string(at) + ")");
        // Noted before the arguments are checked, so a second line counts as a repeat even when
        // the first was malformed.
        seenOn.emplace_back(once, lineNo);
    }
    if (verb == "store") {
        if (w.size() < 4 || (w[1] != "int" && w[1] != "float")) {
            fail("expected 'store int|float VALUE KEY'");
            return;
        }
        ScriptStoreValue v;
        v.isFloat = w[1] == "float";
        double d = 0;
        // A stored float is whatever the store held, infinity included: the
        // recorder writes it as it was, so that the replay starts from it too.
        if (v.isFloat ? !ParseStoredFloat(w[2], d) : !ParseWhole(w[2], v.intValue)) {
            fail("bad value '" + std::string(w[2]) + "' in 'store'");
            return;
        }
        // On an int line d is still 0, so floatValue becomes 0. On a float line ParseStoredFloat
        // has kept finite values within float range.
        v.floatValue = static_cast<float>(d);
        // The key is everything after the third word, so it may contain spaces.
        v.key = std::string(RestAfterWords(line, 3));
        script.store.push_back(std::move(v));
        return;
    }
    if (verb == "away") {
        ScriptAway a;
        // The words are counted before w[1] and w[2] are read. An absence may start at 0, but its
        // length must be above 0.
        if (w.size() != 3 || !ParseNumber(w[1], a.at) || a.at < 0.0 || a.at > rules.maxSeconds ||
            !ParseNumber(w[2], a.seconds) || a.seconds <= 0.0 || a.seconds > rules.maxSeconds)
            return fail("expected 'away SECONDS_OF_PLAY SECONDS_AWAY' (not negative, at most " +
                        FormatLimit(rules.maxSeconds) + "; away above 0)");
        // Absences are not sorted later as commands are, so their order is demanded here. Starting
        // times of 10 and 10 pass; 10 and then 9 are refused.
        if (!script.away.empty() && a.at < script.away.back().at)
            return fail("'away' lines go in time order");
        script.away.push_back(a);
        return;
    }
    if (verb == "scene") {
        uint64_t hash = 0;
        // At least three words, not exactly three, since the scene path may contain spaces.
        if (w.size() < 3 || !ParseHex(w[1], hash))
            return fail("expected 'scene HASH PATH' (16 hex digits, then the scene file)");
        script.sceneHash = hash;
        script.scenePath = std::string(RestAfterWords(line, 2));
        return;
    }
    if (verb == "window") {
        if (w.size() != 1) return fail("'window' takes no argument");
        script.window = true;
        return;
    }
    if (verb == "end") {
        int64_t frames = 0;
        if (w.size() != 3 || !ParseWhole(w[1], frames) || frames < 0 || frames > rules.maxFrames ||
            !ParseHex(w[2], script.endHash))
            return fail("expected 'end FRAMES HASH' (the frames run, then 16 hex digits)");
        // Set only for a well-formed line; the check after the loop takes endFrames as the sign
        // that the recording was closed.
        script.endFrames = frames;
        return;
    }
    // The verbs left are now, seed, frames and timescale, each with exactly one argument.
    if (w.size() != 2) {
        fail("'" + std::string(verb) + "' takes 1 argument, got " + std::to_string(w.size() - 1));
        return;
    }
    if (verb == "now") {
        int64_t n = 0;
        if (!ParseWhole(w[1], n) || n < rules.earliestNow || n > rules.latestNow)
            return fail("bad clock '" + std::string(w[1]) + "' (Unix seconds from " +
                        std::to_string(rules.earliestNow) + " to " + std::to_string(rules.latestNow) + ")");
        script.now = n;
    } else if (verb == "seed") {
        uint64_t n = 0;
        // Parsed as unsigned, so '-1' is refused and does not wrap to a huge seed.
        if (!ParseWhole(w[1], n)) return fail("bad seed '" + std::string(w[1]) + "' (a whole number >= 0)");
        script.seed = n;
    } else if (verb == "frames") {
        int64_t n = 0;
        if (!ParseWhole(w[1], n) || n < 0 || n > rules.maxFrames)
            return fail("bad frame count '" + std::string(w[1]) + "' (a whole number from 0 to " +
                        std::to_string(rules.maxFrames) + ")");
        script.frames = n;
    } else {
        double x = 0;
        if (!ParseNumber(w[1], x) || !TimeScaleInRange(x))
            return fail("bad timescale '" + std::string(w[1]) + "' (" + std::string(kTimeScaleRangeText) +
                        ")");
        script.timeScale = x;
    }
}

}  // namespace

InputScriptResult ParseInputScript(std::string_view text, std::string_view fileName,
                                   const InputScriptRules& rules) {
    InputScript script;
    script.fileName = std::string(fileName);
    std::string errors;
    std::vector<std::pair<std::string, int>> seenOn;
    int endLine = 0;  // the closing line's number, once seen
    int refused = 0;
    int lineNo = 0;
    size_t pos = 0;
    // With <= the text after the last newline is a line too, and an empty text is one empty line.
    // The loop ends when pos is set to size + 1.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string_view raw =
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        std::string_view line = raw;
        // A '#' starts a comment wherever it stands, even inside a name, so no value can contain
        // one.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        line = TrimBlanks(line);
        // Blank and comment lines have been counted by now, so the numbers in messages match the
        // file.
        if (line.empty()) continue;

        // Made anew for each line with lineNo captured by reference. A refusal only records the
        // message; the caller must still leave the line with continue.
        auto fail = [&](const std::string& message) {
            // A file of garbage is named by its first refused lines, not all.
            if (++refused > kMaxRefusedLines) return;
            if (!errors.empty()) errors += '\n';
            errors += std::string(fileName) + ":" + std::to_string(lineNo) + ": " + message;
        };
        std::vector<std::string_view> w = Words(line);
        // Lines that are blank or hold only a comment never get here, so they may follow the end
        // line.
        if (endLine > 0) {
            fail("nothing may follow the closing 'end' line (line " + std::to_string(endLine) + ")");
            continue;
        }
        if (IsHeaderVerb(w[0])) {
            if (!rules.recording) {
                fail("'" + std::string(w[0]) +
                     "' is a line of a recording (play those with --replay); in an " + "input script, " +
                     InsteadInScript(w[0]));
                continue;
            }
            // Set before the line is parsed, so even a malformed end line closes the recording.
            if (w[0] == "end") endLine = lineNo;
            ParseHeaderLine(line, w, lineNo, rules, seenOn, script, fail);
            continue;
        }
        if (w[0] != "at") {
            fail("expected 'at TIME COMMAND', got '" + std::string(w[0]) + "'");
            continue;
        }
        // Guarantees w[1] and w[2]. Later words exist only after a wantArgs check or a test of
        // their own.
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
            // The three words not counted are 'at', the time and the verb: 'at 2 click 0.5 0.5'
            // has 5 - 3 = 2 arguments.
            if (w.size() - 3 == n) return true;
            fail("'" + std::string(verb) + "' takes " + std::to_string(n) + " argument" +
                 (n == 1 ? "" : "s") + ", got " + std::to_string(w.size() - 3));
            return false;
        };
        // Reads w[3] and w[4] unchecked, so wantArgs(2) must have passed. The callers rely on ||
        // stopping at the first failure.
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
            // Taken as the rest of the line because key names such as 'page up' contain a space,
            // which is why wantArgs is not used.
            std::string_view name = RestAfterWords(line, 3);
            if (name.empty()) {
                fail("'key' needs a key name");
                continue;
            }
            // Stops a misspelt key at load time. The look-up ignores the case of the given name,
            // so 'Space' passes, and the text keeps the spelling of the script.
            if (KeyIndex(name) < 0) {
                fail("unknown key '" + std::string(name) + "'");
                continue;
            }
            cmd.text = std::string(name);
        } else if (verb == "walkto") {
            cmd.kind = InputCommandKind::WalkTo;
            if (!wantArgs(1)) continue;
            // Exactly one argument is allowed, so an object path with a space in it is refused by
            // the count above.
            if (w[3].front() != '/') {
                fail("'walkto' needs an object path starting with '/', got '" + std::string(w[3]) + "'");
                continue;
            }
            cmd.text = std::string(w[3]);
        } else {
            fail("unknown command '" + std::string(verb) + "'");
            continue;
        }
        script.commands.push_back(std::move(cmd));
    }
    // With 25 refused lines, 20 are listed and this adds '5 more refused lines'.
    if (refused > kMaxRefusedLines)
        errors += "\n" + std::string(fileName) + ": " + std::to_string(refused - kMaxRefusedLines) +
                  " more refused lines";
    // Checked only when each line was accepted, so a malformed seed line is not reported a second
    // time as a missing one. The fail below may therefore assign to errors without losing any.
    if (rules.recording && errors.empty()) {
        auto fail = [&](const std::string& message) { errors = std::string(fileName) + ": " + message; };
        if (!script.seed) {
            fail("a recording needs its 'seed N' line");
        } else if (!script.endFrames) {
            fail("the recording has no closing 'end FRAMES HASH' line: it was cut short");
        } else if (script.frames && *script.frames != *script.endFrames) {
            fail("'frames " + std::to_string(*script.frames) + "' and the closing 'end " +
                 std::to_string(*script.endFrames) + "' disagree");
        } else if (!script.frames) {
            // With no frames line the length comes from the end line, so a recording that parses
            // has both set.
            script.frames = script.endFrames;
        }
    }
    if (!errors.empty()) return InputScriptResult::Fail(std::move(errors));
    // Stable, so commands with the same time keep their order in the file. The recorder can write
    // several lines with one time, and their order matters on replay.
    std::stable_sort(script.commands.begin(), script.commands.end(),
                     [](const InputCommand& a, const InputCommand& b) { return a.time < b.time; });
    return script;
}

InputScriptResult LoadInputScript(const std::string& path, const InputScriptRules& rules) {
    // The size limit depends on whether a recording or a plain script is expected.
    Result<std::string> text =
        ReadInputFile(path, rules.recording ? kMaxRecordingBytes : kMaxInputScriptBytes);
    if (!text)
        return InputScriptResult::Fail(path + ": cannot read the " +
                                       (rules.recording ? "recording" : "input script") + ": " +
                                       text.Error());
    // The path also serves as the file name in front of each message.
    return ParseInputScript(*text, path, rules);
}

std::string FormatEndLine(int64_t frames, uint64_t stateHash) {
    char buf[64];
    // Zero-padded to the 16 digits ParseHex insists on: 600 frames and hash 2a give 'end 600
    // 000000000000002a'. The newline is left to the caller.
    std::snprintf(buf, sizeof buf, "end %lld %016llx", static_cast<long long>(frames),
                  static_cast<unsigned long long>(stateHash));
    return buf;
}

void AppendInputCommand(std::string& out, const InputCommand& c) {
    char buf[96];
    // Six decimals keep microseconds, so 1.98 is written as 'at 1.980000 '. The trailing blank
    // separates the time from the verb.
    std::snprintf(buf, sizeof buf, "at %.6f ", c.time);
    out += buf;
    auto pair = [&](Vector2 v) {
        // Four significant digits hold a stick value rounded to thousandths in full, while a click
        // at 0.123456 is written as 0.1235.
        std::snprintf(buf, sizeof buf, " %.4g %.4g", static_cast<double>(v.x), static_cast<double>(v.y));
        out += buf;
    };
    switch (c.kind) {
        case InputCommandKind::Stick:
            out += "stick";
            pair(c.value);
            break;
        case InputCommandKind::Hold:
            // A hold is written without its position, even when the command carries one.
            out += "hold";
            break;
        case InputCommandKind::Release:
            out += "release";
            break;
        case InputCommandKind::Click:
            out += "click";
            pair(c.value);
            break;
        case InputCommandKind::Key:
            out += "key ";
            out += c.text;
            break;
        case InputCommandKind::WalkTo:
            out += "walkto ";
            out += c.text;
            break;
    }
}

// Builds a new string for a single line; AppendInputCommand avoids that when a long text is being
// extended.
std::string FormatInputCommand(const InputCommand& c) {
    std::string out;
    AppendInputCommand(out, c);
    return out;
}

bool TimeScaleInRange(double timeScale) {
    // The last test refuses scales that are above zero as a double but vanish or lose precision as
    // a float, such as 1e-40. A nan fails the first comparison.
    return timeScale > 0.0 && timeScale <= 1000.0 && static_cast<float>(timeScale) >= FLT_MIN;
}

std::string FormatStoreLine(const ScriptStoreValue& v) {
    char buf[64];
    // Nine significant digits bring a float back exactly: 0.1 is written as 0.100000001 and reads
    // back as the same float. Infinities come out as 'inf' or '-inf', which ParseStoredFloat
    // accepts.
    if (v.isFloat)
        std::snprintf(buf, sizeof buf, "store float %.9g ", static_cast<double>(v.floatValue));
    else
        std::snprintf(buf, sizeof buf, "store int %d ", v.intValue);
    // The key goes last because it may contain spaces and is read back as the rest of the line.
    return buf + v.key;
}

}  // namespace engine
