// The real park played by the autoplay player: CPU time per simulated frame
// once the crowd has grown through 30 simulated minutes of play, and the
// real-time factor (simulated seconds per second of one core).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "bench_figures.h"

namespace {

void BM_ParkSim_After30Minutes(benchmark::State& state) {
    CommandLine options;
    options.headless = true;
    options.autoplay = true;
    options.memoryStore = true;
    options.quiet = true;
    options.seed = 7;
    auto session = std::make_unique<GameSession>(options);
    if (session->Setup() != 0) {
        state.SkipWithError("the park scene does not load");
        return;
    }
    session->RunHeadless(30 * 60 * 60);  // 30 simulated minutes at 60 frames per second
    engine::World& world = session->GetWorld();
    for (auto _ : state) world.Step();
    const double frameSeconds = world.FrameTime();
    state.counters["realtime_factor"] = benchmark::Counter(
        frameSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_ParkSim_After30Minutes)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCH_FIGURE("park-sim", "CPU time per simulated frame after 30 minutes of play",
             "BM_ParkSim_After30Minutes/min_time:2.000", nullptr, nullptr, "us");
BENCH_FIGURE("park-sim", "real-time factor (simulated seconds per CPU second)",
             "BM_ParkSim_After30Minutes/min_time:2.000", nullptr, nullptr, "x", 1.0, "realtime_factor");
