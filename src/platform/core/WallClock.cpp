/*
 * Reads whole epoch seconds through one replaceable function: Now asks the installed source and
 * falls back to the system clock while that source is empty.
 */
#include "platform/core/WallClock.h"

#include <chrono>
#include <utility>

namespace engine {
namespace {
WallClock::Source& Installed() {
    static WallClock::Source source;
    return source;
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

void WallClock::Install(Source source) {
    Installed() = std::move(source);
}

}  // namespace engine
