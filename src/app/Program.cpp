#include "app/Program.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "core/MoneyText.h"
#include "engine/runtime/Log.h"
#include "runtime/TerminalText.h"

namespace {
// Long enough for the first rides and the first manager.
constexpr double kDemoSeconds = 180.0;

double CpuSeconds() {
    timespec ts{};
    // The browser's engine keeps no CPU clock: its one thread's time is the
    // monotonic clock's.
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
}  // namespace

int RunProgram(const std::vector<std::string>& args) {
    // Money texts follow the player's locale, read once here; the process's
    // own locale stays "C", so scene files, the store, reports, recordings
    // and --dump-state never change with it.
    MoneyText::UseNumberSymbols(MoneyText::NumberSymbolsOf(""));
    engine::Result<CommandLine> parsed = ParseCommandLine(args);
    if (!parsed) {
        std::fprintf(stderr, "park: %s\n", engine::TerminalLine(parsed.Error()).c_str());
        return 2;
    }
    CommandLine o = *parsed;
    // With no display, the game shows itself playing: a short headless demo
    // in which the scripted player plays, unless the run has input of its own.
    const bool demo = !o.headless && o.replay.empty() && o.screenshot.empty() && o.checkScene.empty() &&
                      !GameSession::CanOpenWindow();
    if (demo && o.inputScript.empty()) o.autoplay = true;
    if (o.awayAt && !o.screenshot.empty()) {
        std::fprintf(stderr, "park: --away-at and --away-for do not apply to --screenshot\n");
        return 2;
    }
    if (o.awayAt && !o.headless && !demo) {
        std::fprintf(stderr, "park: --away-at and --away-for play headless (add --headless)\n");
        return 2;
    }
    // The frames of a headless run (a replay's come from its recording).
    const int64_t headlessFrames =
        o.frames ? *o.frames
                 : static_cast<int64_t>(std::llround(o.seconds.value_or(demo ? kDemoSeconds : 20.0) * 60.0));
    if (o.awayAt) {
        // The game leaves at the start of the first frame at or after the
        // time: one past the start of the last frame never comes.
        const double frameSeconds =
            static_cast<double>(static_cast<float>(1.0f / 60.0f * static_cast<float>(o.timeScale)));
        const double lastStart = static_cast<double>(headlessFrames - 1) * frameSeconds;
        if (*o.awayAt > lastStart + 1e-6) {
            std::fprintf(stderr,
                         "park: --away-at %g lies past the end of the run (%lld frames: %.2f s of play)\n",
                         *o.awayAt, static_cast<long long>(headlessFrames),
                         static_cast<double>(headlessFrames) * frameSeconds);
            return 2;
        }
    }
    if (o.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (o.version) {
        std::printf("park %s\n", PARK_VERSION);
        return 0;
    }
    if (!o.checkScene.empty()) return CheckSceneCommand(o.checkScene);

    GameSession session(o);
    int status = session.Setup();
    if (status != 0) return status;

    double cpuStart = CpuSeconds();
    if (!o.screenshot.empty()) {
        status = session.RunScreenshot();
    } else if (!o.headless && o.replay.empty() &&
               GameSession::CanOpenWindow()) {  // a replay always runs headless
        int64_t limit =
            o.frames ? *o.frames : (o.seconds ? static_cast<int64_t>(std::llround(*o.seconds * 60.0)) : -1);
        status = session.RunWindowed(limit);
    } else {
        if (demo)
            std::fprintf(stderr,
                         "park: no display; running a short headless demo%s (use --headless to say so)\n",
                         o.inputScript.empty() ? " in which the game plays itself" : "");
        const bool recorded = !o.frames && !o.seconds && session.RecordedFrames();
        status = session.RunHeadless(recorded ? *session.RecordedFrames() : headlessFrames);
    }
    double cpu = CpuSeconds() - cpuStart;
    // The files that describe the run describe what the quit left saved.
    session.Quit();
    session.PrintSummary(cpu);
    // The summary is out before any file is written, whatever happens then.
    std::fflush(stdout);
    int dumpStatus = session.WriteDumpState();
    int filesStatus = session.WriteRunFiles();
    int replayStatus = session.CheckReplayEnd();
    if (status != 0) return status;
    if (dumpStatus != 0) return dumpStatus;
    return filesStatus != 0 ? filesStatus : replayStatus;
}
