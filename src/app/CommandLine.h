#pragma once
// The park program's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/Result.h"
#include "input/InputScript.h"

struct CommandLine {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<double> seconds;
    std::optional<int64_t> frames;
    std::optional<uint64_t> seed;
    std::string dataDir;  // empty: the default under $XDG_DATA_HOME
    bool memoryStore = false;
    std::string review = "ok";
    std::string scene;
    std::string checkScene;
    std::string dumpState;
    std::string inputScript;
    std::string screenshot;
    std::optional<double> screenshotAt;
    double timeScale = 1.0;
    bool timeScaleGiven = false;
    bool quiet = false;
    bool autoplay = false;
    std::string record;  // write the run's seed and input here
    std::string replay;  // play this recording back
    std::string report;  // a JSON summary here, the chart beside it
    // Lines for the trial tools (see RunProbes).
    bool logSaves = false;
    int64_t hashEvery = 0;  // frames; 0: never
    double rssEvery = 0.0;  // simulated seconds; 0: never
    // Developer aids in the window: a free-look camera (mouse look, WASD)
    // in place of the game's cameras, and the frame-time readout.
    bool freeCamera = false;
    bool showFrameTime = false;
    // The calendar clock at the start, Unix seconds (absent: the system
    // clock); it then runs with the game's time.
    std::optional<int64_t> now;
    // Headless: the game goes to the background at `awayAt` seconds of play
    // and comes back `awayFor` seconds of calendar time later.
    std::optional<double> awayAt;
    double awayFor = 0.0;
    // With awayFor: the game leaves again after every `awayEvery` seconds of
    // play (0: once only).
    double awayEvery = 0.0;
};

// The calendar times --now accepts (Unix seconds): those the saved
// last-seen time can hold, 2020-01-01 to 2088-01-19.
inline constexpr int64_t kEarliestNow = 1577836800;
inline constexpr int64_t kLatestNow = kEarliestNow + 2147483647LL;

// The longest run or latest screenshot time a flag may ask for, in simulated
// seconds (about 31 years), and that many frames of 1/60 s.
inline constexpr double kMaxRunSeconds = 1e9;
inline constexpr int64_t kMaxRunFrames = 60'000'000'000;

// How --replay reads a recording: with the limits of the flags above, so
// that a recording holds nothing the command line would refuse.
engine::InputScriptRules RecordingRules();

// The options, or the message naming the first bad argument.
engine::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
// The data directory to use: --data-dir, or $XDG_DATA_HOME/idle-park, or
// ~/.local/share/idle-park.
std::string DefaultDataDir();
