#pragma once
// Lines the program prints on request for tools that watch a run from
// outside: each save that reached the disk, a fingerprint of the game's state
// every so many frames, and the resident memory every so many simulated
// seconds. Each line is flushed at once, so a tool that kills the program
// knows what it had printed up to that instant.
#include <cstdint>
#include <cstdio>

#include "app/CommandLine.h"

namespace engine {
class SettingsStore;
class World;
}  // namespace engine

class RunProbes {
public:
    RunProbes(const CommandLine& options, engine::SettingsStore& store, std::FILE* out);
    // After every store save with its result: "save COUNT DIGEST" for a save
    // that reached the disk; nothing for one that did not.
    void AfterSave(const engine::Status& saved);
    // After every frame (counted from 1): "hash FRAME HEX" (the state hash of the
    // run report) and "rss SECONDS KB".
    void AfterFrame(int64_t frame, const engine::World& world);
    // VmRSS of this process in kilobytes; -1 when it cannot be read.
    static long ResidentKilobytes();

private:
    bool logSaves_;
    int64_t hashEvery_;
    int64_t rssEveryFrames_;
    engine::SettingsStore& store_;
    uint64_t lastReported_ = 0;
    std::FILE* out_;
};
