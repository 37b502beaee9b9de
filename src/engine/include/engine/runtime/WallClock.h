#pragma once
// The calendar clock: whole seconds since 1970-01-01 00:00 UTC. The game
// reads it only to know how long it was away (closed, killed or in the
// background), never for its frame time. By default it is the system clock;
// the program installs a simulated one for headless runs and for a clock set
// on the command line, so that tests never depend on the real time.
#include <cstdint>
#include <functional>

namespace engine {

class WallClock {
public:
    using Source = std::function<int64_t()>;

    // Seconds since the Unix epoch, from the installed source or the system
    // clock.
    static int64_t Now();
    // The system clock itself.
    static int64_t SystemNow();
    // The latest reading the game may keep for a later start: Now(), but no
    // later than the system clock when the installed source may run ahead
    // of it (a simulated clock that runs on with the simulated seconds), so
    // that nothing kept lies in the real future.
    static int64_t KeepableNow();
    // Replaces the source; an empty one restores the system clock.
    // `mayRunAhead`: the source may read later than the system clock.
    static void Install(Source source, bool mayRunAhead = false);
};

}  // namespace engine
