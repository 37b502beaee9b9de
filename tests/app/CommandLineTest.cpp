/*
 * Checks the command line at two depths: the parser alone, by its exact error texts and parsed
 * values, and whole runs through RunProgram, by exit status, files and captured output. In these
 * tests status 0 is a run that finished and 2 is a request refused. Inputs and outputs the tests
 * make go under GoogleTest's temp directory, and an input is closed before the program opens it.
 * Tests that capture a standard stream or need a window skip themselves under Emscripten.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

// The limits fit together: 1e9 seconds at 60 frames a second is the 60000000000 that --frames
// allows. Without a cap, 1e18 seconds would be 6e19 frames, past the 9.2e18 a signed 64-bit count
// holds.
TEST(CommandLine, BadArgumentsNameTheArgument) {
    struct Case {
        std::vector<std::string> args;
        // The whole message, compared for equality, so a change of wording or of a limit in the
        // parser must be repeated here.
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown argument '--bogus' (see --help)"},
        {{"--seconds"}, "--seconds needs a number of seconds >= 0 (at most 1e9)"},
        {{"--seconds", "-1"}, "--seconds needs a number of seconds >= 0 (at most 1e9)"},
        // Values whose frame count or float would overflow or vanish.
        {{"--seconds", "1e18"}, "--seconds needs a number of seconds >= 0 (at most 1e9)"},
        {{"--screenshot", "x.png", "--at", "1e300"}, "--at needs a number of seconds >= 0 (at most 1e9)"},
        {{"--timescale", "1e-300"}, "--timescale needs a number in (0, 1000]"},
        {{"--timescale", "1e30"}, "--timescale needs a number in (0, 1000]"},
        {{"--frames", "1.5"}, "--frames needs a whole number >= 0 (at most 60000000000)"},
        {{"--seed", "x"}, "--seed needs a whole number >= 0"},
        {{"--review=maybe"}, "--review must be ok, request-error or launch-error"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--hash-every", "0"}, "--hash-every needs a whole number of frames > 0"},
        {{"--rss-every", "-2"}, "--rss-every needs a number of seconds > 0"},
        {{"--record"}, "--record needs a file"},
        {{"--autoplay", "--replay", "run.rec"}, "--autoplay, --input-script and --replay cannot be combined"},
        {{"--now", "1500000000"}, "--now needs Unix seconds from 1577836800 to 3725320447"},
        {{"--now", "soon"}, "--now needs Unix seconds from 1577836800 to 3725320447"},
        {{"--away-at", "10"}, "--away-at and --away-for go together"},
        {{"--away-for", "0", "--away-at", "1"}, "--away-for needs a number of seconds > 0 (at most 1e9)"},
        {{"--away-every", "3600"}, "--away-every needs --away-for"},
        {{"--away-every", "0", "--away-for", "60"},
         "--away-every needs a number of seconds > 0 (at most 1e9)"},
        // Plain decimal only, and nothing that reads as 0 for being too small.
        {{"--seconds", "0x10"}, "--seconds needs a number of seconds >= 0 (at most 1e9)"},
        {{"--seconds", " 1"}, "--seconds needs a number of seconds >= 0 (at most 1e9)"},
        {{"--timescale", "1e-400"}, "--timescale needs a number in (0, 1000]"},
        {{"--frames", "9223372036854775807"}, "--frames needs a whole number >= 0 (at most 60000000000)"},
        // A value that is the next flag: the value was forgotten.
        {{"--data-dir", "--headless"},
         "--data-dir needs a directory, not the flag '--headless' (write --data-dir=--headless for a value "
         "that starts with --)"},
        {{"--screenshot", "a.png", "--frames", "5"},
         "--screenshot runs to the frame of --at S; --frames and --seconds do not apply"},
        {{"--replay", "run.rec", "--seed", "3"},
         "--replay plays with the recording's own seed, clock, time scale and absences; --seed cannot change "
         "them"},
        {{"--replay", "run.rec", "--timescale", "2"},
         "--replay plays with the recording's own seed, clock, time scale and absences; --timescale cannot "
         "change them"},
        {{"--replay", "run.rec", "--away-every", "60", "--away-for", "60"},
         "--replay plays with the recording's own seed, clock, time scale and absences; --away-every cannot "
         "change them"},
    };
    // The same cases run twice: first the parser must give the exact text, then the program must
    // turn that refusal into status 2. EXPECT rather than ASSERT lets one run show all the
    // mismatches.
    for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.args).Error(), c.error);
    for (const Case& c : cases) EXPECT_EQ(RunProgram(c.args), 2);
}

TEST(CommandLine, GoodArguments) {
    // Mixes the two ways to pass a value, "--seed=7" and "--review launch-error", with a flag that
    // takes none.
    engine::Result<CommandLine> r =
        ParseCommandLine({"--headless", "--seconds", "2.5", "--seed=7", "--review", "launch-error"});
    // ASSERT, because the lines below read through the result and need a value in it.
    ASSERT_TRUE(r) << r.Error();
    EXPECT_TRUE(r->headless);
    // Exact comparison works here, as 2.5 has an exact binary form.
    EXPECT_EQ(*r->seconds, 2.5);
    EXPECT_EQ(*r->seed, 7u);
    EXPECT_EQ(r->review, "launch-error");
    // A folder whose name starts with "--", written with "=".
    EXPECT_EQ(ParseCommandLine({"--data-dir=--x"})->dataDir, "--x");
    engine::Result<CommandLine> away =
        ParseCommandLine({"--now", "1750000000", "--away-at", "30", "--away-for", "7200"});
    ASSERT_TRUE(away) << away.Error();
    EXPECT_EQ(*away->now, 1750000000);
    EXPECT_EQ(*away->awayAt, 30.0);
    EXPECT_EQ(away->awayFor, 7200.0);
    // Zero stands for no repetition: the run has the single absence at 30 s.
    EXPECT_EQ(away->awayEvery, 0.0);
    // Repeated absences start after the first stretch of play unless told.
    engine::Result<CommandLine> every = ParseCommandLine({"--away-every", "3600", "--away-for", "7200"});
    ASSERT_TRUE(every) << every.Error();
    // --away-at was not given, so the parser fills it from the interval: with --away-every 3600
    // the first absence comes at 3600 s, not at 0.
    EXPECT_EQ(*every->awayAt, 3600.0);
    EXPECT_EQ(every->awayEvery, 3600.0);
}

// The list is kept by hand, so a new flag has to be added here to be covered. Each flag is parsed
// alone; one that needs a value still fails, but with another message than "unknown argument",
// which is enough to show the parser knows it.
TEST(CommandLine, HelpListsEveryFlagTheParserTakes) {
    std::string help = UsageText();
    for (const char* flag :
         {"--help",        "--version",    "--headless",     "--seconds",      "--frames",
          "--seed",        "--data-dir",   "--memory-store", "--review",       "--scene",
          "--check-scene", "--dump-state", "--timescale",    "--input-script", "--screenshot",
          "--at",          "--quiet",      "--autoplay",     "--record",       "--replay",
          "--report",      "--log-saves",  "--hash-every",   "--rss-every",    "--free-camera",
          "--fps",         "--now",        "--away-at",      "--away-for",     "--away-every"}) {
        EXPECT_NE(help.find(flag), std::string::npos) << flag;
        // and the parser knows it
        EXPECT_EQ(ParseCommandLine({flag}).Error().find("unknown argument"), std::string::npos) << flag;
    }
}

TEST(Program, HeadlessRunWithUnusableDataDirectoryPlaysOnInMemory) {
    // No directory can be made under /proc, even by root, so opening the store fails whoever runs
    // the test. The run must still end with 0.
    EXPECT_EQ(RunProgram({"--headless", "--frames", "5", "--data-dir", "/proc/no/such/dir", "--quiet"}), 0);
}

TEST(Program, BadInputScriptIsRefusedBeforeTheRun) {
    std::string path = ::testing::TempDir() + "bad_script.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    // The first line is there to show that one bad line further down refuses the whole script.
    std::fputs("at 1 stick 0 1\nat 2 jump\n", f);
    std::fclose(f);
    EXPECT_EQ(RunProgram({"--headless", "--frames", "5", "--memory-store", "--input-script", path}), 2);
}

// What the program cannot do is said before the run, never left undone
// in silence: an absence after the end of the run, and one at a screenshot.
TEST(Program, AnAbsenceThatCannotHappenIsRefused) {
    // 10 s at normal speed end before the absence at 11 s.
    EXPECT_EQ(RunProgram({"--headless", "--seconds", "10", "--away-at", "11", "--away-for", "60",
                          "--memory-store", "--quiet"}),
              2);
    // --seconds counts real time and --away-at game time: at scale 2 the same 10 s reach 20 s of
    // play, so 11 falls inside the run.
    EXPECT_EQ(RunProgram({"--headless", "--seconds", "10", "--timescale", "2", "--away-at", "11",
                          "--away-for", "60", "--memory-store", "--quiet"}),
              0);  // 20 s of play
    EXPECT_EQ(RunProgram({"--screenshot", ::testing::TempDir() + "away.png", "--away-at", "1", "--away-for",
                          "60", "--memory-store"}),
              2);
}

// Bytes of a file quoted in a message reach the terminal escaped, and a
// long line is cut.
TEST(Program, BytesFromFilesReachTheTerminalEscaped) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "emscripten's node file system cannot duplicate the standard streams (dup2 reopens by "
                    "path and closes node's own descriptor), so GoogleTest cannot capture them";
#endif
    std::string path = ::testing::TempDir() + "hostile_script.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    // ESC ]0; up to BEL is the terminal sequence that sets the window title. Neither hex escape
    // swallows the text after it, since ']' and 'j' are not hex digits.
    std::fputs("at 1 \x1b]0;owned\x07jump\n", f);
    std::fputs(("at 2 " + std::string(5000, 'x') + "\n").c_str(), f);
    std::fclose(f);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram({"--headless", "--frames", "5", "--memory-store", "--input-script", path}), 2);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    EXPECT_EQ(err.find('\x07'), std::string::npos) << err;
    // The control bytes become visible \x text while the printable characters around them stay as
    // they were.
    EXPECT_NE(err.find("\\x1b]0;owned\\x07jump"), std::string::npos) << err;
    size_t longest = 0;
    // Measures each line without its newline. For "ab\ncde" the lengths are 2 and 3; a last line
    // with no newline ends at the text's size, which puts the next start past the end and stops
    // the loop.
    for (size_t at = 0, next; at < err.size(); at = next + 1) {
        next = err.find('\n', at);
        if (next == std::string::npos) next = err.size();
        longest = std::max(longest, next - at);
    }
    // The script's second line alone has over 5000 characters, so an uncut quote would break this
    // bound.
    EXPECT_LT(longest, 400u) << err.substr(0, 500);
}

TEST(Program, ARecordingWithoutItsSeedIsRefused) {
    std::string path = ::testing::TempDir() + "seedless.rec";
    FILE* f = std::fopen(path.c_str(), "w");
    // Length and input are given, but no seed line, and the replay has to stop with 2.
    std::fputs("frames 5\nat 0 hold\n", f);
    std::fclose(f);
    EXPECT_EQ(RunProgram({"--replay", path, "--quiet"}), 2);
}

TEST(Program, ScreenshotIsWrittenWithoutADisplay) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "needs a window; node has no WebGL";
#endif
    std::string path = ::testing::TempDir() + "park_shot.png";
    // A picture left by an earlier run would otherwise let the checks below pass.
    std::remove(path.c_str());
    EXPECT_EQ(RunProgram({"--screenshot", path, "--at", "0.5", "--memory-store"}), 0);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    // Bytes 1 to 3 of the PNG signature spell the name; byte 0 is a non-text marker.
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    EXPECT_EQ(sig[3], 'G');
}

// With no display the newcomer's first command shows the game moving: the
// scripted player plays a short demo and the summary tells what it bought
// and earned.
TEST(Program, WithoutADisplayTheDemoPlaysItself) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "emscripten's node file system cannot duplicate the standard streams (dup2 reopens by "
                    "path and closes node's own descriptor), so GoogleTest cannot capture them";
#endif
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) unsetenv(var);
    ::testing::internal::CaptureStdout();
    // Neither a length nor --autoplay is passed, so the 180 s and the purchase below come from the
    // program's own choice when it finds no display.
    EXPECT_EQ(RunProgram({"--memory-store", "--seed", "2"}), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("simulated: 180.00 s"), std::string::npos) << out;
    EXPECT_NE(out.find("rides bought: 1"), std::string::npos) << out;
    // The newline in the pattern limits the match to a plain zero, so an amount that merely starts
    // with 0 does not fail the test.
    EXPECT_EQ(out.find("earned this run: 0\n"), std::string::npos) << out;
}
