#include "runtime/StopSignals.h"

#include <signal.h>

#include "runtime/FileIo.h"

namespace engine {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = static_cast<int>(sizeof kSignals / sizeof kSignals[0]);

volatile std::sig_atomic_t gSignal = 0;
int gGuards = 0;
struct sigaction gPrevious[kSignalCount];

// Only async-signal-safe calls here.
void OnSignal(int signal) {
    if (gSignal == 0) {
        gSignal = signal;
        return;
    }
    // Asked twice: no file is left half-written, and the signal ends the
    // program as it would have.
    RemoveTemporaryFileInProgress();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

StopSignals::StopSignals() {
    // Each run starts with no stop asked for (one that ended an earlier run
    // of the process was answered by it).
    gSignal = 0;
    if (gGuards++ > 0) return;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes carry on: the stop comes at the frame
    // boundary, not inside a save.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kSignalCount; ++i) {
        ::sigaction(kSignals[i], &action, &gPrevious[i]);
        // A signal the program was started with orders to ignore (nohup, a
        // background job of a shell) stays ignored.
        if (gPrevious[i].sa_handler == SIG_IGN) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
}

StopSignals::~StopSignals() {
    if (--gGuards > 0) return;
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kSignals[i], &gPrevious[i], nullptr);
}

bool StopSignals::Requested() {
    return gSignal != 0;
}

int StopSignals::Signal() {
    return gSignal;
}

const char* StopSignals::Name(int signal) {
    switch (signal) {
        case SIGTERM:
            return "SIGTERM";
        case SIGINT:
            return "SIGINT";
        case SIGHUP:
            return "SIGHUP";
        default:
            return "a signal";
    }
}

}  // namespace engine
