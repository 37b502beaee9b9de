/*
 * Turns the program's arguments into a CommandLine of settings and writes the --help text, both
 * from the one table kFlags, so a new flag is usually one new entry there. ParseCommandLine splits
 * each argument into name and value, finds the entry and lets Apply store the value through it;
 * the small parsers refuse anything but a whole, in-range number. Checks between flags wait until
 * all arguments are read, so the order of flags on the line does not matter to them. The first
 * error ends the parse with a message, and the half-filled settings are dropped. RecordingRules
 * hands the same limits to the input-script reader, and DefaultDataDir picks a folder from the
 * environment.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "input/InputScript.h"

namespace {

// Plain decimal only ("2.5", "1e9"): no hexadecimal, no blanks, and no
// value too small to hold (1e-400 would read as 0).
bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    // from_chars ignores the locale, so the decimal point is a dot everywhere. It stops at the
    // first character it cannot use, hence the test of ptr on the next line: "2.5x" reads 2.5 and
    // stops at the x, "0x10" reads 0 and stops there too, and both are refused. It also accepts
    // "inf" and "nan", which isfinite turns away. A refused text may still have written to out, so
    // callers parse into a local first.
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

// Takes digits only, with a leading minus for signed types; a plus sign, a blank or a fraction is
// refused. For an unsigned T the minus is refused as well, so "-1" fails instead of wrapping round
// to a huge number. A number too large for T comes back as an error code, not cut short.
template <class T>
bool ParseInteger(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// Simulated seconds a flag may ask for: 0 up to about 31 years, so that
// the frame count (60 a second) and every time derived from it stay exact.
bool ParseSeconds(const std::string& s, double& out) {
    // Both ends count as valid. A flag that must not be zero adds its own test after this one. The
    // && keeps the range test from looking at out when nothing was parsed.
    return ParseDouble(s, out) && out >= 0 && out <= kMaxRunSeconds;
}

// One flag of the program: how --help shows it, and what it sets. A flag
// without a value sets `on`; a file or folder goes to `text` (never empty);
// any other value goes through `apply`, false for a bad one. `badValue` is
// the whole message for a missing or bad value.
struct Flag {
    // Compared whole with what was typed, dashes included; there are no shortened forms.
    const char* name;
    const char* alias = nullptr;  // a second spelling ("-h")
    const char* syntax = "";      // what follows the name in --help (" FILE", "=OUTCOME"); "": no value
    const char* help = "";        // lines of --help, '\n' between them
    // Null for flags without a value, for which it is never read. An entry with a syntax must set
    // it, since ParseCommandLine builds its error from it without a null check.
    const char* badValue = nullptr;
    // This and the next two say where the flag goes, and an entry sets exactly one of them. The
    // first two are pointers to members, which Apply joins with the CommandLine being filled.
    bool CommandLine::*on = nullptr;
    std::string CommandLine::*text = nullptr;
    bool (*apply)(CommandLine& o, const std::string& value) = nullptr;
};

// The help syntax doubles as the switch for parsing: giving an entry a syntax makes it consume a
// value, and leaving it empty makes "--name=value" an error.
bool TakesValue(const Flag& f) {
    return f.syntax[0] != '\0';
}

// Stores one flag and returns false when its value is bad. A flag given twice is simply stored
// twice, so the last one wins.
bool Apply(const Flag& f, CommandLine& o, const std::string& value) {
    // The single = is meant: it sets the member and returns the true just assigned.
    if (f.on != nullptr) return o.*f.on = true;
    if (f.text != nullptr) {
        o.*f.text = value;
        // The empty text is already stored by now, which does no harm because the caller gives up
        // the whole CommandLine on false. This is how "--scene=" ends in "--scene needs a file".
        return !value.empty();
    }
    // Reached only by entries with neither on nor text, so those must have an apply; it is called
    // without a null check.
    return f.apply(o, value);
}

// In the order --help lists them.
const Flag kFlags[] = {
    {.name = "--help", .alias = "-h", .help = "show this text and exit", .on = &CommandLine::help},
    {.name = "--version", .help = "print the version and exit", .on = &CommandLine::version},
    {.name = "--headless",
     .help = "run without a window (simulated 1/60 s frames)",
     .on = &CommandLine::headless},
    {.name = "--seconds",
     .syntax = " S",
     .help = "stop after S simulated seconds (headless default: 20;\n"
             "with no display and no --headless, a demo of 180 in\n"
             "which the scripted player plays)",
     .badValue = "--seconds needs a number of seconds >= 0 (at most 1e9)",
     .apply =
         [](CommandLine& o, const std::string& v) {
             // The number goes into a local and reaches the settings only once it has passed, as
             // in the other entries with an apply.
             double d = 0;
             if (!ParseSeconds(v, d)) return false;
             o.seconds = d;
             return true;
         }},
    {.name = "--frames",
     .syntax = " N",
     .help = "stop after N frames (at most 60000000000, 1e9 s)",
     .badValue = "--frames needs a whole number >= 0 (at most 60000000000)",
     .apply =
         [](CommandLine& o, const std::string& v) {
             // 64 bits are needed: the largest count, 60000000000, does not fit in 32.
             int64_t n = 0;
             if (!ParseInteger(v, n) || n < 0 || n > kMaxRunFrames) return false;
             o.frames = n;
             return true;
         }},
    {.name = "--seed",
     .syntax = " N",
     .help = "seed the random numbers (a seeded headless run is\n"
             "reproducible to the bit)",
     .badValue = "--seed needs a whole number >= 0",
     .apply =
         [](CommandLine& o, const std::string& v) {
             uint64_t n = 0;
             // No range test is needed: the unsigned type already refuses a minus sign, and every
             // value it can hold is a valid seed, 0 included.
             if (!ParseInteger(v, n)) return false;
             o.seed = n;
             return true;
         }},
    {.name = "--data-dir",
     .syntax = " DIR",
     .help = "keep saved progress and the log in DIR (default:\n"
             "$XDG_DATA_HOME/idle-park, created if missing); one\n"
             "copy of the game at a time may use it",
     .badValue = "--data-dir needs a directory",
     .text = &CommandLine::dataDir},
    {.name = "--memory-store", .help = "keep saved progress in memory only", .on = &CommandLine::memoryStore},
    {.name = "--review",
     .syntax = "=OUTCOME",
     .help = "outcome of the local store-review flow:\n"
             "ok, request-error or launch-error (default ok)",
     .badValue = "--review must be ok, request-error or launch-error",
     .apply =
         [](CommandLine& o, const std::string& v) {
             // The match is exact, capitals included. Though --help shows the "=" form, "--review
             // ok" is read the same way, as the parser accepts both forms for every flag with a
             // value.
             if (v != "ok" && v != "request-error" && v != "launch-error") return false;
             o.review = v;
             return true;
         }},
    {.name = "--scene",
     .syntax = " FILE",
     .help = "play this scene file instead of the park",
     .badValue = "--scene needs a file",
     .text = &CommandLine::scene},
    {.name = "--check-scene",
     .syntax = " FILE",
     .help = "check a scene file, print its problems, exit\n"
             "(0 when clean, 2 when faulty)",
     .badValue = "--check-scene needs a file",
     .text = &CommandLine::checkScene},
    {.name = "--input-script",
     .syntax = " FILE",
     .help = "timed input, one command a line: at T stick X Y,\n"
             "at T hold, at T release, at T click X Y,\n"
             "at T key NAME, at T walkto /Path/To/Object",
     .badValue = "--input-script needs a file",
     .text = &CommandLine::inputScript},
    {.name = "--dump-state",
     .syntax = " FILE",
     .help = "at the end of the run (after the quit's save), write\n"
             "what a player and a saved game hold as JSON",
     .badValue = "--dump-state needs a file",
     .text = &CommandLine::dumpState},
    {.name = "--screenshot",
     .syntax = " FILE",
     .help = "write a PNG of one drawn frame and exit (works with\n"
             "no display, through the offscreen video driver)",
     .badValue = "--screenshot needs a file",
     .text = &CommandLine::screenshot},
    {.name = "--at",
     .syntax = " S",
     .help = "with --screenshot: the frame at S simulated seconds\n"
             "(default 0: the first frame)",
     .badValue = "--at needs a number of seconds >= 0 (at most 1e9)",
     .apply =
         [](CommandLine& o, const std::string& v) {
             double d = 0;
             if (!ParseSeconds(v, d)) return false;
             o.screenshotAt = d;
             return true;
         }},
    {.name = "--timescale",
     .syntax = " X",
     .help = "run the game's clock X times faster (or slower)",
     .badValue = "--timescale needs a number in (0, 1000]",
     .apply =
         [](CommandLine& o, const std::string& v) {
             double d = 0;
             if (!ParseDouble(v, d) || !engine::TimeScaleInRange(d)) return false;
             o.timeScale = d;
             // Remembers that the flag was typed, whatever number it gave, so that --replay can
             // refuse it.
             o.timeScaleGiven = true;
             return true;
         }},
    {.name = "--autoplay",
     .help = "a scripted player plays: walks to zones, collects\n"
             "cash, starts and drives full rides, builds, hires\n"
             "managers and unlocks the second area",
     .on = &CommandLine::autoplay},
    {.name = "--record",
     .syntax = " FILE",
     .help = "write the seed, the saved settings, the calendar\n"
             "clock and the scene at the start, the absences\n"
             "(--away-at), the input as it changes (input-script\n"
             "format), and a closing line: the frames run and the\n"
             "state hash at the end",
     .badValue = "--record needs a file",
     .text = &CommandLine::record},
    {.name = "--replay",
     .syntax = " FILE",
     .help = "play a recording back headless from its seed and\n"
             "settings (in memory), on the scene it names, and\n"
             "print the state hash (status 1 when it ends in\n"
             "another state than the recording did)",
     .badValue = "--replay needs a file",
     .text = &CommandLine::replay},
    {.name = "--report",
     .syntax = " FILE",
     .help = "write a JSON summary of the run and, beside it\n"
             "(same name, .svg), a chart of balance and level",
     .badValue = "--report needs a file",
     .text = &CommandLine::report},
    {.name = "--quiet", .help = "no progress line", .on = &CommandLine::quiet},
    {.name = "--log-saves",
     .help = "print \"save COUNT DIGEST\" on standard output after\n"
             "each save that reached the disk (COUNT: saves made\n"
             "to the file so far; DIGEST: a fingerprint of every\n"
             "saved value)",
     .on = &CommandLine::logSaves},
    {.name = "--hash-every",
     .syntax = " N",
     .help = "headless: print \"hash FRAME HEX\" every N frames,\n"
             "the fingerprint of the game's state",
     .badValue = "--hash-every needs a whole number of frames > 0",
     .apply =
         [](CommandLine& o, const std::string& v) {
             int64_t n = 0;
             // Zero is refused too, since "every 0 frames" names no interval.
             if (!ParseInteger(v, n) || n <= 0) return false;
             o.hashEvery = n;
             return true;
         }},
    {.name = "--rss-every",
     .syntax = " S",
     .help = "headless: print \"rss SECONDS KB OBJECTS\" every S\n"
             "simulated seconds: the program's resident memory\n"
             "and the number of scene objects",
     .badValue = "--rss-every needs a number of seconds > 0",
     .apply =
         [](CommandLine& o, const std::string& v) {
             double d = 0;
             // Uses ParseDouble, not ParseSeconds, so the interval has no upper limit; it must
             // only be finite and above zero.
             if (!ParseDouble(v, d) || d <= 0) return false;
             o.rssEvery = d;
             return true;
         }},
    {.name = "--free-camera",
     .help = "desktop free look in the window: the mouse turns the\n"
             "camera, W A S D fly it (Q, E down and up, Shift\n"
             "faster), left Alt frees or locks the cursor",
     .on = &CommandLine::freeCamera},
    {.name = "--fps",
     .help = "show the frame time in the top-left corner",
     .on = &CommandLine::showFrameTime},
    {.name = "--now",
     .syntax = " UNIX_SECONDS",
     .help = "start the calendar clock at this time (seconds since\n"
             "1970-01-01 UTC) instead of the system clock; it runs\n"
             "on with the game (what managed rides earned while the\n"
             "game was away is counted on this clock). Without it a\n"
             "headless run's clock also runs on, from the system\n"
             "clock, but keeps no time later than the real one",
     .badValue = "--now needs Unix seconds from 1577836800 to 3725320447",
     .apply =
         [](CommandLine& o, const std::string& v) {
             int64_t n = 0;
             // Both limits are valid times themselves. RecordingRules passes on the same two
             // constants, so a change to them moves both places.
             if (!ParseInteger(v, n) || n < kEarliestNow || n > kLatestNow) return false;
             o.now = n;
             return true;
         }},
    {.name = "--away-at",
     .syntax = " S",
     .help = "headless: after S seconds of play the game goes to\n"
             "the background, as a player leaving it...",
     .badValue = "--away-at needs a number of seconds >= 0 (at most 1e9)",
     .apply =
         [](CommandLine& o, const std::string& v) {
             double d = 0;
             if (!ParseSeconds(v, d)) return false;
             o.awayAt = d;
             return true;
         }},
    {.name = "--away-every",
     .syntax = " S",
     .help = "headless, with --away-for: and leaves again after every\n"
             "S seconds of play (the first time at --away-at, or at S)",
     .badValue = "--away-every needs a number of seconds > 0 (at most 1e9)",
     .apply =
         [](CommandLine& o, const std::string& v) {
             double d = 0;
             // ParseSeconds lets 0 through, but the checks at the end of ParseCommandLine read ">
             // 0" as "this flag was given", so 0 has to be refused here. The same holds for
             // --away-for.
             if (!ParseSeconds(v, d) || d <= 0) return false;
             o.awayEvery = d;
             return true;
         }},
    {.name = "--away-for",
     .syntax = " S",
     .help = "...and comes back S seconds of calendar time later",
     .badValue = "--away-for needs a number of seconds > 0 (at most 1e9)",
     .apply =
         [](CommandLine& o, const std::string& v) {
             double d = 0;
             if (!ParseSeconds(v, d) || d <= 0) return false;
             o.awayFor = d;
             return true;
         }},
};

// Looks through the table from the top and returns null for an unknown name. The pointer leads
// into kFlags, which lives as long as the program, so callers may keep it.
const Flag* FindFlag(std::string_view name) {
    for (const Flag& f : kFlags)
        if (name == f.name || (f.alias != nullptr && name == f.alias)) return &f;
    return nullptr;
}

// The column where --help's descriptions start.
constexpr size_t kHelpColumn = 25;

}  // namespace

// Builds the --help text, one entry of kFlags after another, so the help cannot list a flag the
// parser does not know.
std::string UsageText() {
    std::string out = R"(usage: park [options]

Plays Idle Park in a window; with no display, or with --headless, runs the
game without drawing on simulated time and prints a summary.

options:
)";
    for (const Flag& f : kFlags) {
        std::string left = std::string("  ") + f.name + f.syntax;
        // Pads the left part with blanks up to the help column. "  --version" has 11 characters
        // and gets 14 blanks; a left part of 25 or more would still get one blank, pushing its
        // first line of help to the right.
        left.resize(std::max(left.size() + 1, kHelpColumn), ' ');
        std::string_view help = f.help;
        // The <= makes an entry with empty help print its name all the same. After the last line
        // start becomes size + 1, which ends the loop: for "a\nb" (3 characters) start runs 0, 2,
        // 4.
        for (size_t start = 0; start <= help.size();) {
            size_t end = help.find('\n', start);
            if (end == std::string_view::npos) end = help.size();
            out += (start == 0 ? left : std::string(kHelpColumn, ' '));
            out += help.substr(start, end - start);
            out += '\n';
            start = end + 1;
        }
    }
    out +=
        "\nSIGTERM, SIGINT (Ctrl+C) and SIGHUP end a run at the next frame as a quit\n"
        "does: the game saves, and the files asked for are written.\n"
        "\nexit status: 0 done, 1 a failure while running (a file that could not be\n"
        "written, a replay that ended elsewhere than its recording), 2 bad input\n"
        "(flags, scene, script, recording, an output that cannot be made where it is\n"
        "asked for) or a data directory another copy of the game is using\n";
    return out;
}

// Expects the flags alone: the program's own name as the first element would be refused as an
// unknown argument.
engine::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
    using Failure = engine::Result<CommandLine>;
    CommandLine o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasInline = false;
        // Only names with two dashes are split at "=", so "-h=1" is looked up whole and is
        // unknown.
        if (name.rfind("--", 0) == 0) {
            // The first "=" splits, so a value may hold more of them: "--data-dir=a=b" gives the
            // value "a=b".
            const size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name.resize(eq);
                hasInline = true;
            }
        }
        const Flag* flag = FindFlag(name);
        if (flag == nullptr) return Failure::Fail("unknown argument '" + args[i] + "' (see --help)");
        if (!TakesValue(*flag)) {
            // hasInline, not the value, is tested, so "--quiet=" is refused as well as
            // "--quiet=1".
            if (hasInline) return Failure::Fail(name + " takes no value");
            // The result can be ignored: entries without a value set a bool, which cannot fail.
            Apply(*flag, o, {});
            continue;
        }
        if (!hasInline) {
            if (i + 1 >= args.size()) return Failure::Fail(flag->badValue);
            // Moves i on, so the loop does not read the value again as a flag.
            value = args[++i];
            // "--data-dir --headless" forgot the folder: the next flag is no
            // value (a folder of that name is written --data-dir=--headless).
            if (value.rfind("--", 0) == 0) {
                // For "--data-dir --headless" the message reads: --data-dir needs a directory, not
                // the flag '--headless' (write --data-dir=--headless for a value that starts with
                // --). A single dash passes this test, so "--seconds -5" is left for the flag's
                // own range check to refuse.
                std::string why(flag->badValue);
                why.append(", not the flag '").append(value).append("' (write ").append(name).append("=");
                why.append(value).append(" for a value that starts with --)");
                return Failure::Fail(why);
            }
        }
        if (!Apply(*flag, o, value)) return Failure::Fail(flag->badValue);
    }
    // One source of input at a time.
    const int sources = (o.autoplay ? 1 : 0) + (o.inputScript.empty() ? 0 : 1) + (o.replay.empty() ? 0 : 1);
    if (sources > 1) return Failure::Fail("--autoplay, --input-script and --replay cannot be combined");
    if (o.screenshotAt && o.screenshot.empty()) return Failure::Fail("--at needs --screenshot");
    if (!o.screenshot.empty() && (o.frames || o.seconds))
        return Failure::Fail("--screenshot runs to the frame of --at S; --frames and --seconds do not apply");
    // A recording is replayed with the seed, clock, speed and absences it was
    // made with; any other would end elsewhere.
    if (!o.replay.empty()) {
        // Names the first conflicting flag in this order, even when several were given. It has to
        // run before --away-at is filled in from --away-every below, or the message could name a
        // flag the user never typed.
        const char* own = o.seed             ? "--seed"
                          : o.now            ? "--now"
                          : o.timeScaleGiven ? "--timescale"
                          : o.awayAt         ? "--away-at"
                          : o.awayEvery > 0  ? "--away-every"
                          : o.awayFor > 0    ? "--away-for"
                                             : nullptr;
        if (own)
            return Failure::Fail(
                std::string("--replay plays with the recording's own seed, clock, time scale "
                            "and absences; ") +
                own + " cannot change them");
    }
    if (o.awayEvery > 0 && !(o.awayFor > 0)) return Failure::Fail("--away-every needs --away-for");
    // The first absence falls one interval in: "--away-every 600 --away-for 60" leaves at 600 s.
    // This must come before the next check, which would otherwise refuse that line for its missing
    // --away-at.
    if (o.awayEvery > 0 && !o.awayAt) o.awayAt = o.awayEvery;
    // Fails when exactly one of the two is there. has_value is asked, not the number, because
    // --away-at 0 is a valid time to leave.
    if (o.awayAt.has_value() != (o.awayFor > 0)) return Failure::Fail("--away-at and --away-for go together");
    return o;
}

// The limits a recording is read under, taken from the constants that bound --now, --frames and
// --seconds, so that flags and recordings keep to one range.
engine::InputScriptRules RecordingRules() {
    engine::InputScriptRules rules;
    rules.recording = true;
    rules.earliestNow = kEarliestNow;
    rules.latestNow = kLatestNow;
    rules.maxFrames = kMaxRunFrames;
    rules.maxSeconds = kMaxRunSeconds;
    return rules;
}

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A variable that is set but empty counts as unset; otherwise the folder would become
    // "/idle-park" at the root. With "/data" the result is "/data/idle-park". HOME below is
    // treated alike.
    if (xdg && *xdg) return std::string(xdg) + "/idle-park";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/idle-park";
    // With neither variable to go by, a relative path: the folder then depends on the directory
    // the game was started from.
    return "idle-park-data";
}
