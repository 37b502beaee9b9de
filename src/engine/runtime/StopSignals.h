#pragma once
// A polite stop: while one of these is alive, SIGTERM, SIGINT (Ctrl+C) and
// SIGHUP (a closed terminal) no longer end the program at once but ask it to
// stop, and the run ends at the next frame boundary the way a quit does: the
// quit save, then every file asked for. A second such signal means "now":
// the temporary file of a write under way is removed (FileIo) and the
// signal takes its usual course. A signal the program was started with
// orders to ignore (nohup's SIGHUP, a shell's background SIGINT) stays
// ignored.
#include <csignal>

namespace engine {

class StopSignals {
public:
    // Installs the handlers (the first guard alive does; the last one to go
    // puts the previous handlers back) and starts with no stop asked for.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A stop was asked for since the handlers were installed.
    static bool Requested();
    // The signal that asked (SIGTERM, ...), or 0.
    static int Signal();
    // "SIGTERM", "SIGINT", "SIGHUP", or "a signal".
    static const char* Name(int signal);
};

}  // namespace engine
