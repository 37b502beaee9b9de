/*
 * Prints save, hash and memory lines to one output stream as a run goes on. The constructor turns
 * the options into frame intervals; AfterSave and AfterFrame then decide at each call whether a
 * line is due. The store and the stream are borrowed, so both must outlive this object.
 */
#include "app/RunProbes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/StateHash.h"
#include "engine/runtime/World.h"
#include "store/SettingsStore.h"
#include "store/StoreDigest.h"

namespace {
// Headless frames are 1/60 s of simulated time.
constexpr double kFramesPerSecond = 60.0;
}  // namespace

// The memory interval is turned from seconds into whole frames: 0.5 s becomes 30. A tiny positive
// value such as 0.001 would round to 0 and switch the probe off, so it is raised to 1.
RunProbes::RunProbes(const CommandLine& options, engine::SettingsStore& store, std::FILE* out)
    : logSaves_(options.logSaves),
      hashEvery_(options.hashEvery),
      rssEveryFrames_(options.rssEvery > 0.0
                          ? std::max<int64_t>(1, std::llround(options.rssEvery * kFramesPerSecond))
                          : 0),
      store_(store),
      out_(out) {}

void RunProbes::AfterSave(const engine::Status& saved) {
    // A save with nothing new to write changes nothing on disk: no line.
    if (!logSaves_ || !saved || store_.SaveCount() == lastReported_) return;
    lastReported_ = store_.SaveCount();
    std::fprintf(out_, "save %llu %s\n", static_cast<unsigned long long>(store_.SaveCount()),
                 engine::StoreDigest::Hex(engine::StoreDigest::Of(store_.Entries())).c_str());
    std::fflush(out_);
}

void RunProbes::AfterFrame(int64_t frame, const engine::World& world) {
    // An interval of 0 means off, and testing it first also keeps the remainder from dividing by
    // zero.
    if (hashEvery_ > 0 && frame % hashEvery_ == 0) {
        std::fprintf(out_, "hash %lld %s\n", static_cast<long long>(frame),
                     StateHash::Hex(StateHash::Compute(world, store_.Entries())).c_str());
        std::fflush(out_);
    }
    if (rssEveryFrames_ > 0 && frame % rssEveryFrames_ == 0) {
        std::fprintf(out_, "rss %.0f %ld %zu\n", static_cast<double>(frame) / kFramesPerSecond,
                     ResidentKilobytes(), world.ObjectCount());
        std::fflush(out_);
    }
}

long RunProbes::ResidentKilobytes() {
    std::FILE* in = std::fopen("/proc/self/status", "r");
    if (in == nullptr) return -1;
    char line[256];
    long kilobytes = -1;
    while (std::fgets(line, sizeof line, in) != nullptr) {
        if (std::strncmp(line, "VmRSS:", 6) == 0) {
            // strtol skips the blanks after the label and stops at the unit behind the number.
            kilobytes = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(in);
    return kilobytes;
}
