#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/input/InputScript.h"

namespace {

bool ParseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

template <class T>
bool ParseInteger(const std::string& s, T& out) {
    if (s.empty()) return false;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// Simulated seconds a flag may ask for: 0 up to about 31 years, so that
// the frame count (60 a second) and every time derived from it stay exact.
bool ParseSeconds(const std::string& s, double& out) {
    return ParseDouble(s, out) && out >= 0 && out <= kMaxRunSeconds;
}

// One flag of the program: how --help shows it, and what it sets. `apply` is
// given the value (empty for a flag without one) and returns false for a bad
// value; `badValue` is then the whole message.
struct Flag {
    const char* name;
    const char* alias;     // a second spelling ("-h"), or null
    const char* syntax;    // what follows the name in --help (" FILE", "=OUTCOME"); empty: no value
    const char* help;      // lines of --help, '\n' between them
    const char* badValue;  // the message for a missing or bad value
    bool (*apply)(CommandLine& o, const std::string& value);
};

bool TakesValue(const Flag& f) {
    return f.syntax[0] != '\0';
}

// In the order --help lists them.
const Flag kFlags[] = {
    {"--help", "-h", "", "show this text and exit", nullptr,
     [](CommandLine& o, const std::string&) { return o.help = true; }},
    {"--version", nullptr, "", "print the version and exit", nullptr,
     [](CommandLine& o, const std::string&) { return o.version = true; }},
    {"--headless", nullptr, "", "run without a window (simulated 1/60 s frames)", nullptr,
     [](CommandLine& o, const std::string&) { return o.headless = true; }},
    {"--seconds", nullptr, " S", "stop after S simulated seconds (headless default: 20)",
     "--seconds needs a number of seconds >= 0 (at most 1e9)",
     [](CommandLine& o, const std::string& v) {
         double d = 0;
         if (!ParseSeconds(v, d)) return false;
         o.seconds = d;
         return true;
     }},
    {"--frames", nullptr, " N", "stop after N frames", "--frames needs a whole number >= 0",
     [](CommandLine& o, const std::string& v) {
         int64_t n = 0;
         if (!ParseInteger(v, n) || n < 0) return false;
         o.frames = n;
         return true;
     }},
    {"--seed", nullptr, " N",
     "seed the random numbers (a seeded headless run is\n"
     "reproducible to the bit)",
     "--seed needs a whole number >= 0",
     [](CommandLine& o, const std::string& v) {
         uint64_t n = 0;
         if (!ParseInteger(v, n)) return false;
         o.seed = n;
         return true;
     }},
    {"--data-dir", nullptr, " DIR",
     "keep saved progress and the log in DIR (default:\n"
     "$XDG_DATA_HOME/idle-park, created if missing); one\n"
     "copy of the game at a time may use it",
     "--data-dir needs a directory",
     [](CommandLine& o, const std::string& v) {
         o.dataDir = v;
         return !v.empty();
     }},
    {"--memory-store", nullptr, "", "keep saved progress in memory only", nullptr,
     [](CommandLine& o, const std::string&) { return o.memoryStore = true; }},
    {"--review", nullptr, "=OUTCOME",
     "outcome of the local store-review flow:\n"
     "ok, request-error or launch-error (default ok)",
     "--review must be ok, request-error or launch-error",
     [](CommandLine& o, const std::string& v) {
         if (v != "ok" && v != "request-error" && v != "launch-error") return false;
         o.review = v;
         return true;
     }},
    {"--scene", nullptr, " FILE", "play this scene file instead of the park", "--scene needs a file",
     [](CommandLine& o, const std::string& v) {
         o.scene = v;
         return !v.empty();
     }},
    {"--check-scene", nullptr, " FILE",
     "check a scene file, print its problems, exit\n"
     "(0 when clean, 2 when faulty)",
     "--check-scene needs a file",
     [](CommandLine& o, const std::string& v) {
         o.checkScene = v;
         return !v.empty();
     }},
    {"--input-script", nullptr, " FILE",
     "timed input, one command a line: at T stick X Y,\n"
     "at T hold, at T release, at T click X Y,\n"
     "at T key NAME, at T walkto /Path/To/Object",
     "--input-script needs a file",
     [](CommandLine& o, const std::string& v) {
         o.inputScript = v;
         return !v.empty();
     }},
    {"--dump-state", nullptr, " FILE",
     "at the end of the run, write what a player and a\n"
     "saved game hold as JSON",
     "--dump-state needs a file",
     [](CommandLine& o, const std::string& v) {
         o.dumpState = v;
         return !v.empty();
     }},
    {"--screenshot", nullptr, " FILE",
     "write a PNG of one drawn frame and exit (works with\n"
     "no display, through the offscreen video driver)",
     "--screenshot needs a file",
     [](CommandLine& o, const std::string& v) {
         o.screenshot = v;
         return !v.empty();
     }},
    {"--at", nullptr, " S",
     "with --screenshot: the frame at S simulated seconds\n"
     "(default 0: the first frame)",
     "--at needs a number of seconds >= 0 (at most 1e9)",
     [](CommandLine& o, const std::string& v) {
         double d = 0;
         if (!ParseSeconds(v, d)) return false;
         o.screenshotAt = d;
         return true;
     }},
    {"--timescale", nullptr, " X", "run the game's clock X times faster (or slower)",
     "--timescale needs a number in (0, 1000]",
     [](CommandLine& o, const std::string& v) {
         double d = 0;
         if (!ParseDouble(v, d) || !engine::TimeScaleInRange(d)) return false;
         o.timeScale = d;
         o.timeScaleGiven = true;
         return true;
     }},
    {"--autoplay", nullptr, "",
     "a scripted player plays: walks to zones, collects\n"
     "cash, starts and drives full rides, builds, hires\n"
     "managers and unlocks the second area",
     nullptr, [](CommandLine& o, const std::string&) { return o.autoplay = true; }},
    {"--record", nullptr, " FILE",
     "write the seed, the saved settings at the start and\n"
     "the input frame by frame (input-script format)",
     "--record needs a file",
     [](CommandLine& o, const std::string& v) {
         o.record = v;
         return !v.empty();
     }},
    {"--replay", nullptr, " FILE",
     "play a recording back headless from its seed and\n"
     "settings (in memory) and print the state hash",
     "--replay needs a file",
     [](CommandLine& o, const std::string& v) {
         o.replay = v;
         return !v.empty();
     }},
    {"--report", nullptr, " FILE",
     "write a JSON summary of the run and, beside it\n"
     "(same name, .svg), a chart of balance and level",
     "--report needs a file",
     [](CommandLine& o, const std::string& v) {
         o.report = v;
         return !v.empty();
     }},
    {"--quiet", nullptr, "", "no progress line", nullptr,
     [](CommandLine& o, const std::string&) { return o.quiet = true; }},
    {"--log-saves", nullptr, "",
     "print \"save COUNT DIGEST\" on standard output after\n"
     "each save that reached the disk (COUNT: saves made\n"
     "to the file so far; DIGEST: a fingerprint of every\n"
     "saved value)",
     nullptr, [](CommandLine& o, const std::string&) { return o.logSaves = true; }},
    {"--hash-every", nullptr, " N",
     "headless: print \"hash FRAME HEX\" every N frames,\n"
     "the fingerprint of the game's state",
     "--hash-every needs a whole number of frames > 0",
     [](CommandLine& o, const std::string& v) {
         int64_t n = 0;
         if (!ParseInteger(v, n) || n <= 0) return false;
         o.hashEvery = n;
         return true;
     }},
    {"--rss-every", nullptr, " S",
     "headless: print \"rss SECONDS KB OBJECTS\" every S\n"
     "simulated seconds: the program's resident memory\n"
     "and the number of scene objects",
     "--rss-every needs a number of seconds > 0",
     [](CommandLine& o, const std::string& v) {
         double d = 0;
         if (!ParseDouble(v, d) || d <= 0) return false;
         o.rssEvery = d;
         return true;
     }},
    {"--free-camera", nullptr, "",
     "desktop free look in the window: the mouse turns the\n"
     "camera, W A S D fly it (Q, E down and up, Shift\n"
     "faster), left Alt frees or locks the cursor",
     nullptr, [](CommandLine& o, const std::string&) { return o.freeCamera = true; }},
    {"--fps", nullptr, "", "show the frame time in the top-left corner", nullptr,
     [](CommandLine& o, const std::string&) { return o.showFrameTime = true; }},
};

const Flag* FindFlag(std::string_view name) {
    for (const Flag& f : kFlags)
        if (name == f.name || (f.alias != nullptr && name == f.alias)) return &f;
    return nullptr;
}

// The column where --help's descriptions start.
constexpr size_t kHelpColumn = 25;

}  // namespace

std::string UsageText() {
    std::string out = R"(usage: park [options]

Plays Idle Park in a window; with no display, or with --headless, runs the
game without drawing on simulated time and prints a summary.

options:
)";
    for (const Flag& f : kFlags) {
        std::string left = std::string("  ") + f.name + f.syntax;
        left.resize(std::max(left.size() + 1, kHelpColumn), ' ');
        std::string_view help = f.help;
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
        "\nexit status: 0 done, 1 a failure while running, 2 bad input (flags, scene,\n"
        "script, an output path that is no file) or a data directory another copy of\n"
        "the game is using\n";
    return out;
}

engine::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
    using Failure = engine::Result<CommandLine>;
    CommandLine o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasInline = false;
        if (name.rfind("--", 0) == 0) {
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
            if (hasInline) return Failure::Fail(name + " takes no value");
            flag->apply(o, {});
            continue;
        }
        if (!hasInline) {
            if (i + 1 >= args.size()) return Failure::Fail(flag->badValue);
            value = args[++i];
        }
        if (!flag->apply(o, value)) return Failure::Fail(flag->badValue);
    }
    // One source of input at a time.
    const int sources = (o.autoplay ? 1 : 0) + (o.inputScript.empty() ? 0 : 1) + (o.replay.empty() ? 0 : 1);
    if (sources > 1) return Failure::Fail("--autoplay, --input-script and --replay cannot be combined");
    if (o.screenshotAt && o.screenshot.empty()) return Failure::Fail("--at needs --screenshot");
    return o;
}

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/idle-park";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/idle-park";
    return "idle-park-data";
}
