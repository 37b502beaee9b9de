#pragma once
// A timed input script, one command a line:
//   at T stick X Y      the joystick, X and Y in −1…1 (0 0 lets go)
//   at T hold           hold the pointer down
//   at T release        let the pointer go
//   at T click X Y      a tap at a screen point given as fractions of the
//                       width and height (bottom-left origin): pressed in
//                       that frame, released in the next
//   at T key NAME       a key pressed in that frame, released in the next
//   at T walkto /Path   steer the keeper toward that object until it stands
//                       within 0.3 world units of it (in X/Z)
// T is seconds of unscaled simulated time: a command acts in the first frame
// that begins at or after T. Blank lines and '#' comments are allowed.
//
// A recording also carries how its run began, in lines without a time (each
// at most once, but for "store" of different keys and "away"):
//   seed N                 the random seed of the run
//   frames N               how many frames the run lasted
//   timescale X            the game clock's speed
//   store int V KEY        a saved setting at the start (KEY is the rest of
//   store float V KEY      the line, so it may hold spaces)
//   now N                  the calendar clock at the start, Unix seconds
//   away T S               at T seconds of (scaled) play the game went to the
//                          background for S seconds of calendar time
//   scene HEX PATH         the scene file it was played on (PATH, the rest of
//                          the line) and the fingerprint of its content
//   window                 it was played in a window, on real frame times
// and ends with a closing line, after which nothing follows:
//   end FRAMES HEX         the frames it ran and the state hash at its end
// A file cut short has no closing line and is refused as a recording. An
// input script holds none of these lines: its run's seed, length and clock
// come from the command line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Math.h"
#include "engine/runtime/Result.h"

namespace engine {

enum class InputCommandKind : uint8_t { Stick, Hold, Release, Click, Key, WalkTo };

struct InputCommand {
    InputCommandKind kind = InputCommandKind::Hold;
    double time = 0.0;   // seconds of unscaled time
    int64_t frame = -1;  // when >= 0: act in this frame number instead of at `time`
    Vector2 value{};     // stick value, or click point as fractions
    std::string text;    // key name or object path
    int line = 0;        // source line (0 when made in code)
};

// A saved setting as a recording gives it.
struct ScriptStoreValue {
    std::string key;
    bool isFloat = false;
    int intValue = 0;
    float floatValue = 0.0f;
};

// A stretch of time the recorded game spent in the background.
struct ScriptAway {
    double at = 0.0;       // seconds of scaled game time
    double seconds = 0.0;  // seconds of calendar time away
};

struct InputScript {
    std::string fileName;
    std::optional<uint64_t> seed;
    std::optional<int64_t> frames;
    std::optional<double> timeScale;
    std::optional<int64_t> now;    // Unix seconds
    std::vector<ScriptAway> away;  // in time order
    std::vector<ScriptStoreValue> store;
    std::optional<uint64_t> sceneHash;
    std::string scenePath;
    bool window = false;
    // The closing line: the frames run and the state hash at the end.
    std::optional<int64_t> endFrames;
    uint64_t endHash = 0;
    std::vector<InputCommand> commands;  // in time order (stable for equal times)
};

using InputScriptResult = Result<InputScript>;

// What a text is read as, and the bounds of a recording's values (a program
// gives those of its own flags, so that a recording holds nothing the
// command line would refuse).
struct InputScriptRules {
    bool recording = false;                                  // false: an input script, with "at" lines only
    int64_t earliestNow = INT64_MIN, latestNow = INT64_MAX;  // Unix seconds
    int64_t maxFrames = INT64_MAX;
    double maxSeconds = 1e9;  // the latest "away" time, and the longest absence
};

// Largest input script read, in bytes (8 MiB, as for scene files).
inline constexpr size_t kMaxInputScriptBytes = size_t{8} * 1024 * 1024;
// Largest recording read, in bytes (64 MiB): a day of the autoplay player's
// play is about a sixth of it.
inline constexpr size_t kMaxRecordingBytes = size_t{64} * 1024 * 1024;

// The game clock's speeds a run may have, from the command line or a
// recording: above 0 and at most 1000, and not so small that it rounds to 0
// as the clock's float.
bool TimeScaleInRange(double timeScale);
inline constexpr std::string_view kTimeScaleRangeText = "a number above 0 and at most 1000";

// The script, or every refused line as "file:LINE: message", one a line.
InputScriptResult ParseInputScript(std::string_view text, std::string_view fileName,
                                   const InputScriptRules& rules = {});
// Reads and parses a file; an unreadable file (missing, not a regular file,
// larger than kMaxInputScriptBytes, or kMaxRecordingBytes for a recording)
// is one error that names it as an input script or a recording.
InputScriptResult LoadInputScript(const std::string& path, const InputScriptRules& rules = {});
// The closing line of a recording ("end 36000 0123456789abcdef").
std::string FormatEndLine(int64_t frames, uint64_t stateHash);

// One command as a script line ("at 1.250000 stick 0.5 -1").
std::string FormatInputCommand(const InputCommand& command);
// The same line added to `out`, without its newline.
void AppendInputCommand(std::string& out, const InputCommand& command);
// A saved setting as a script line ("store float 15000 CurrentMoney"); floats
// are written so that they read back to the same value.
std::string FormatStoreLine(const ScriptStoreValue& value);

}  // namespace engine
