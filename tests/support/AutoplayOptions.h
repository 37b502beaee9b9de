#pragma once
// How whole-park tests and benchmarks play the real park: headless, the
// autoplay player at the stick, progress kept in memory, no summary.
#include <cstdint>

#include "app/CommandLine.h"

inline CommandLine AutoplayOptions(uint64_t seed) {
    CommandLine options;
    options.headless = true;
    options.autoplay = true;
    options.memoryStore = true;
    options.quiet = true;
    options.seed = seed;
    return options;
}
