/*
 * Gives the time in whole seconds since the epoch, from an installed source if there is one and
 * otherwise from the system clock.
 */
#include "engine/runtime/WallClock.h"

#include <chrono>
#include <utility>

namespace engine {
namespace {
WallClock::Source& Installed() {
    static WallClock::Source source;
    return source;
}
bool& RunsAhead() {
    static bool ahead = false;
    return ahead;
}
}  // namespace

int64_t WallClock::Now() {
    const Source& source = Installed();
    return source ? source() : SystemNow();
}

int64_t WallClock::SystemNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

int64_t WallClock::KeepableNow() {
    const int64_t now = Now();
    if (!RunsAhead()) return now;
    const int64_t system = SystemNow();
    // With the source at 2000 and the system at 1000, this gives 1000.
    return now < system ? now : system;
}

void WallClock::Install(Source source, bool mayRunAhead) {
    // Tests source before the move below, which may leave it empty.
    RunsAhead() = mayRunAhead && source;
    Installed() = std::move(source);
}

}  // namespace engine
