#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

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
}  // namespace

std::string UsageText() {
    return R"(usage: park [options]

Plays Idle Park in a window; with no display, or with --headless, runs the
game without drawing on simulated time and prints a summary.

options:
  --help                 show this text and exit
  --version              print the version and exit
  --headless             run without a window (simulated 1/60 s frames)
  --seconds S            stop after S simulated seconds (headless default: 20;
                         with no display and no --headless, a demo of 180 in
                         which the scripted player plays)
  --frames N             stop after N frames
  --seed N               seed the random numbers (a seeded headless run is
                         reproducible to the bit)
  --data-dir DIR         keep saved progress and the log in DIR (default:
                         $XDG_DATA_HOME/idle-park, created if missing)
  --memory-store         keep saved progress in memory only
  --review=OUTCOME       outcome of the local store-review flow:
                         ok, request-error or launch-error (default ok)
  --scene FILE           play this scene file instead of the park
  --check-scene FILE     check a scene file, print its problems, exit
                         (0 when clean, 2 when faulty)
  --input-script FILE    timed input, one command a line: at T stick X Y,
                         at T hold, at T release, at T click X Y,
                         at T key NAME, at T walkto /Path/To/Object
  --dump-state FILE      at the end of the run, write what a player and a
                         saved game hold as JSON
  --screenshot FILE      write a PNG of one drawn frame and exit (works with
                         no display, through the offscreen video driver)
  --at S                 with --screenshot: the frame at S simulated seconds
                         (default 0: the first frame)
  --timescale X          run the game's clock X times faster (or slower)
  --autoplay             a scripted player plays: walks to zones, collects
                         cash, starts and drives full rides, builds, hires
                         managers and unlocks the second area
  --record FILE          write the seed, the saved settings at the start and
                         the input frame by frame (input-script format)
  --replay FILE          play a recording back headless from its seed and
                         settings (in memory) and print the state hash
  --report FILE          write a JSON summary of the run and, beside it
                         (same name, .svg), a chart of balance and level
  --quiet                no progress line
  --log-saves            print "save COUNT DIGEST" on standard output after
                         each save that reached the disk (COUNT: saves made
                         to the file so far; DIGEST: a fingerprint of every
                         saved value)
  --hash-every N         headless: print "hash FRAME HEX" every N frames,
                         the fingerprint of the game's state
  --rss-every S          headless: print "rss SECONDS KB OBJECTS" every S
                         simulated seconds: the program's resident memory
                         and the number of scene objects
  --free-camera          desktop free look in the window: the mouse turns the
                         camera, W A S D fly it (Q, E down and up, Shift
                         faster), left Alt frees or locks the cursor
  --fps                  show the frame time in the top-left corner
  --now UNIX_SECONDS     start the calendar clock at this time (seconds since
                         1970-01-01 UTC) instead of the system clock; it runs
                         on with the game (what managed rides earned while
                         the game was away is counted on this clock)
  --away-at S            headless: after S seconds of play the game goes to
                         the background, as a player leaving it...
  --away-for S           ...and comes back S seconds of calendar time later

exit status: 0 done, 1 a failure while running, 2 bad input (flags, scene)
)";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    CommandLine& o = r.options;
    auto fail = [&](const std::string& msg) {
        r.error = msg;
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string inlineValue;
        bool hasInline = false;
        if (a.rfind("--", 0) == 0) {
            size_t eq = a.find('=');
            if (eq != std::string::npos) {
                inlineValue = a.substr(eq + 1);
                a = a.substr(0, eq);
                hasInline = true;
            }
        }
        auto value = [&](std::string& out) -> bool {
            if (hasInline) {
                out = inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--memory-store") {
            o.memoryStore = true;
        } else if (a == "--log-saves") {
            o.logSaves = true;
        } else if (a == "--hash-every") {
            int64_t n;
            if (!value(v) || !ParseInteger(v, n) || n <= 0)
                return fail("--hash-every needs a whole number of frames > 0");
            o.hashEvery = n;
        } else if (a == "--rss-every") {
            double d;
            if (!value(v) || !ParseDouble(v, d) || d <= 0)
                return fail("--rss-every needs a number of seconds > 0");
            o.rssEvery = d;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--record" || a == "--replay" || a == "--report") {
            if (!value(v) || v.empty()) return fail(a + " needs a file");
            (a == "--record" ? o.record : a == "--replay" ? o.replay : o.report) = v;
        } else if (a == "--free-camera") {
            o.freeCamera = true;
        } else if (a == "--fps") {
            o.showFrameTime = true;
        } else if (a == "--seconds") {
            double d;
            if (!value(v) || !ParseDouble(v, d) || d < 0)
                return fail("--seconds needs a number of seconds >= 0");
            o.seconds = d;
        } else if (a == "--frames") {
            int64_t n;
            if (!value(v) || !ParseInteger(v, n) || n < 0) return fail("--frames needs a whole number >= 0");
            o.frames = n;
        } else if (a == "--seed") {
            uint64_t n;
            if (!value(v) || !ParseInteger(v, n)) return fail("--seed needs a whole number >= 0");
            o.seed = n;
        } else if (a == "--data-dir") {
            if (!value(v) || v.empty()) return fail("--data-dir needs a directory");
            o.dataDir = v;
        } else if (a == "--review") {
            if (!value(v) || (v != "ok" && v != "request-error" && v != "launch-error"))
                return fail("--review must be ok, request-error or launch-error");
            o.review = v;
        } else if (a == "--scene") {
            if (!value(v) || v.empty()) return fail("--scene needs a file");
            o.scene = v;
        } else if (a == "--check-scene") {
            if (!value(v) || v.empty()) return fail("--check-scene needs a file");
            o.checkScene = v;
        } else if (a == "--input-script") {
            if (!value(v) || v.empty()) return fail("--input-script needs a file");
            o.inputScript = v;
        } else if (a == "--screenshot") {
            if (!value(v) || v.empty()) return fail("--screenshot needs a file");
            o.screenshot = v;
        } else if (a == "--at") {
            double d;
            if (!value(v) || !ParseDouble(v, d) || d < 0) return fail("--at needs a number of seconds >= 0");
            o.screenshotAt = d;
        } else if (a == "--dump-state") {
            if (!value(v) || v.empty()) return fail("--dump-state needs a file");
            o.dumpState = v;
        } else if (a == "--now") {
            int64_t n = 0;
            if (!value(v) || !ParseInteger(v, n) || n < kEarliestNow || n > kLatestNow)
                return fail("--now needs Unix seconds from " + std::to_string(kEarliestNow) + " to " +
                            std::to_string(kLatestNow));
            o.now = n;
        } else if (a == "--away-at") {
            double d;
            if (!value(v) || !ParseDouble(v, d) || d < 0)
                return fail("--away-at needs a number of seconds >= 0");
            o.awayAt = d;
        } else if (a == "--away-for") {
            double d;
            if (!value(v) || !ParseDouble(v, d) || d <= 0 || d > 1e9)
                return fail("--away-for needs a number of seconds > 0 (at most 1e9)");
            o.awayFor = d;
        } else if (a == "--timescale") {
            double d;
            if (!value(v) || !ParseDouble(v, d) || d <= 0 || d > 1000)
                return fail("--timescale needs a number in (0, 1000]");
            o.timeScale = d;
            o.timeScaleGiven = true;
        } else {
            return fail("unknown argument '" + args[i] + "' (see --help)");
        }
        if (hasInline && (a == "--help" || a == "--version" || a == "--headless" || a == "--quiet" ||
                          a == "--memory-store" || a == "--autoplay" || a == "--log-saves" ||
                          a == "--free-camera" || a == "--fps"))
            return fail(a + " takes no value");
    }
    // One source of input at a time.
    const int sources = (o.autoplay ? 1 : 0) + (o.inputScript.empty() ? 0 : 1) + (o.replay.empty() ? 0 : 1);
    if (sources > 1) return fail("--autoplay, --input-script and --replay cannot be combined");
    if (o.screenshotAt && o.screenshot.empty()) return fail("--at needs --screenshot");
    if (o.awayAt.has_value() != (o.awayFor > 0)) return fail("--away-at and --away-for go together");
    return r;
}

std::string DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/idle-park";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/idle-park";
    return "idle-park-data";
}
