// The real park played by the autoplay player: CPU time per simulated frame
// once the crowd has grown through 30 simulated minutes of play, and the
// real-time factor (simulated seconds per second of one core).
//
// The baseline is measured in the same frames: the crowd and physics steps
// alone (the fixed-step and navigation phases of the frame), timed by two
// systems that run first and last in those phases. Rounds of plain frames
// (the figure) alternate with rounds whose phases are timed (the baseline),
// so the clock reads inside the frame cost the figure nothing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>

#include "app/GameSession.h"
#include "bench_figures.h"
#include "rounds.h"
#include "support/AutoplayOptions.h"

namespace {

using engine::World;

struct PhaseTimes {
    bool on = false;
    double ns = 0;
    std::chrono::steady_clock::time_point start;
};

// Runs first (kOrder < 0) or last in the fixed-step and navigation phases.
template <int kOrder>
class PhaseEdge final : public engine::WorldSystem {
public:
    explicit PhaseEdge(PhaseTimes& times) : times_(times) {}
    void OnFixedStep(World&, float) override { Edge(); }
    void OnNavigation(World&, float) override { Edge(); }
    int Order() const override { return kOrder; }

private:
    void Edge() {
        if (!times_.on) return;
        const auto now = std::chrono::steady_clock::now();
        if constexpr (kOrder < 0)
            times_.start = now;
        else
            times_.ns += std::chrono::duration<double, std::nano>(now - times_.start).count();
    }
    PhaseTimes& times_;
};

void BM_ParkSim_After30Minutes(benchmark::State& state) {
    auto session = std::make_unique<GameSession>(AutoplayOptions(7));
    if (session->Setup() != 0) {
        state.SkipWithError("the park scene does not load");
        return;
    }
    session->RunHeadless(30 * 60 * 60);  // 30 simulated minutes at 60 frames per second
    World& world = session->GetWorld();
    PhaseTimes phases;
    world.GetOrAddSystem<PhaseEdge<INT_MIN>>(phases);
    world.GetOrAddSystem<PhaseEdge<INT_MAX>>(phases);
    // Rounds of one simulated second; about 2 s of CPU on each side.
    constexpr int kFramesPerRound = 60;
    constexpr int kRounds = 600;
    bench::PairedTimes times;
    for (auto _ : state)
        times = bench::MeasurePaired(
            kRounds, kFramesPerRound, [&] { world.Step(); },
            [&] {
                phases.on = true;
                phases.ns = 0;
                world.Step();
                phases.on = false;
                return phases.ns;
            });
    times.Report(state, 1e3);
    const double perFrameUs = state.counters["value"];
    state.counters["realtime_factor"] = perFrameUs > 0 ? world.FrameTime() * 1e6 / perFrameUs : 0.0;
    state.counters["objects"] = static_cast<double>(world.ObjectCount());
}
BENCHMARK(BM_ParkSim_After30Minutes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCH_PAIRED("park-sim", "CPU time per simulated frame after 30 minutes of play",
             "BM_ParkSim_After30Minutes/iterations:1", "its crowd and physics steps", "us");
BENCH_FIGURE("park-sim", "real-time factor (simulated seconds per CPU second)",
             "BM_ParkSim_After30Minutes/iterations:1", nullptr, nullptr, "x", 1.0, "realtime_factor");
