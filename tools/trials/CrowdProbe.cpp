// Plays the real park headless with the autoplay player and prints how its
// crowd moved (tests/support/CrowdWatch.h) and what the unlock's re-cut of
// the walkable mesh cost: the CPU time of that frame against the median
// frame, and how fast the walking visitors went that frame and the one
// before. tools/crowd-trials runs it for several seeds.
//
//   crowd-probe SEED SECONDS
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "app/GameSession.h"
#include "engine/runtime/GameObject.h"
#include "support/AutoplayOptions.h"
#include "support/CrowdWatch.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: crowd-probe SEED SECONDS\n");
        return 2;
    }
    const uint64_t seed = std::strtoull(argv[1], nullptr, 10);
    const double seconds = std::strtod(argv[2], nullptr);
    auto session = std::make_unique<GameSession>(AutoplayOptions(seed));
    if (session->Setup() != 0) return 2;
    engine::World& world = session->GetWorld();
    CrowdWatch watch(world);
    std::vector<double> frameMs;
    frameMs.reserve(static_cast<size_t>(seconds * 60) + 16);
    double unlockMs = -1, unlockAt = -1, speedBefore = 0, speedAt = 0;
    const auto frames = static_cast<int64_t>(seconds * 60);
    // The unlock takes the wall between the areas down; the walkable mesh is
    // cut anew in the navigation step of that frame.
    engine::GameObject* wall = world.FindByPath("Park/Gate2/Wall");
    for (int64_t f = 0; f < frames; ++f) {
        const bool wallUp = wall && wall->ActiveInHierarchy();
        const double before = WalkingPace(world);
        // The process's CPU time, not the wall clock: the trials run several
        // seeds on fewer cores, and a frame the system puts aside is no
        // slower for it.
        const std::clock_t t0 = std::clock();
        if (session->RunHeadless(1) != 0) return 1;
        const double ms = 1000.0 * static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC;
        frameMs.push_back(ms);
        if (wallUp && !wall->ActiveInHierarchy() && unlockMs < 0) {
            unlockMs = ms;
            unlockAt = world.GetTime().time;
            speedBefore = before;
            speedAt = WalkingPace(world);
        }
        watch.AfterFrame();
    }
    std::vector<double> sorted = frameMs;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    std::printf("seed %llu, %.0f s: %s\n", static_cast<unsigned long long>(seed), seconds,
                watch.figures.Text().c_str());
    if (unlockMs >= 0)
        std::printf(
            "seed %llu: unlock at %.1f s: frame %.3f ms (median frame %.4f ms, %.0fx); walkers "
            "%.2f u/s before, %.2f u/s that frame\n",
            static_cast<unsigned long long>(seed), unlockAt, unlockMs, median, unlockMs / median, speedBefore,
            speedAt);
    else
        std::printf("seed %llu: no unlock in the run\n", static_cast<unsigned long long>(seed));
    std::printf("seed %llu: balance %.0f\n", static_cast<unsigned long long>(seed), session->Balance());
    return 0;
}
