// Tween update cost: our pooled tween engine against the tweeny library
// running the same float tweens, plus allocations per tween start in steady
// state and how closely our eases match tweeny's.
#include <benchmark/benchmark.h>

#include "bench_figures.h"
#include "support/AllocationCounter.h"

#include <tweeny/tweeny.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/runtime/World.h"
#include "engine/tween/Tween.h"
#include "tween/TweenSystem.h"

using namespace engine;

namespace {

// Compares the engine's tweens with tweeny on speed and curve values, and counts the engine's
// allocations. The two update benchmarks keep n long tweens running, advance all of them once per
// iteration and store each value in an array; SetRate turns that work into the same counter for
// both. Another benchmark starts and finishes waves of one-frame tweens between two readings of
// the allocation counter, and the last samples 31 easing curves. The figures at the end refer to
// benchmarks and counters by name, so those strings must follow any rename.
constexpr float kFrame = 1.0f / 60.0f;

// Call it after the timed loop, when the iteration count is final. Dividing by 1e6 turns a rate
// per second into one per microsecond: 600 iterations over 10000 tweens are 6 million updates,
// which in 0.1 s come to 60 per microsecond.
void SetRate(benchmark::State& state, int64_t n) {
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["updates_per_us"] =
        benchmark::Counter(static_cast<double>(state.iterations() * n) / 1e6, benchmark::Counter::kIsRate);
}

// N float tweens, each writing its value into an array, eased out-quad.
void BM_Tweens_Ours(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    World world;
    TweenSystem& system = TweenSystem::Of(world);
    system.Reserve(n);
    // Sized before the tweens start and not resized afterwards, because each tween's callback
    // holds a raw pointer to its slot.
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        float* slot = &out[i];
        // One pass lasts 100000 / (1/60) = 6 million frames and then turns back, so the number of
        // running tweens holds at n while the loop is timed.
        Tween::Float(0.0f, 1.0f, 100000.0f, [slot](float v) { *slot = v; })
            .SetEase(Ease::OutQuad)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        system.Advance(kFrame, kFrame);
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state, static_cast<int64_t>(n));
}
BENCHMARK(BM_Tweens_Ours)->Arg(10000)->Arg(100000);

void BM_Tweens_Tweeny(benchmark::State& state) {
    const auto n = static_cast<size_t>(state.range(0));
    std::vector<tweeny::tween<float>> tweens;
    tweens.reserve(n);
    // The duration is 100 million units against steps of 16, about 6.25 million steps, so here too
    // the tweens stay in mid-flight.
    for (size_t i = 0; i < n; ++i)
        tweens.push_back(tweeny::from(0.0f).to(1.0f).during(100000000).via(tweeny::easing::quadraticOut));
    std::vector<float> out(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            // The integer argument selects tweeny's step by time; a float would be taken as a
            // fraction of the whole tween.
            out[i] = tweens[i].step(16);
            // These tweens have no loop of their own, so one that reaches its end is rewound here.
            // The check is part of the measured cost.
            if (tweens[i].progress() >= 1.0f) tweens[i].seek(0);
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetRate(state, static_cast<int64_t>(n));
}
BENCHMARK(BM_Tweens_Tweeny)->Arg(10000)->Arg(100000);

// Starting and ending tweens once the pool has grown: heap blocks per start.
void BM_Tweens_StartSteadyState(benchmark::State& state) {
    World world;
    TweenSystem& system = TweenSystem::Of(world);
    float sink = 0;
    int done = 0;
    // One wave starts 1000 tweens that each last one frame, then advances two frames, so they have
    // run their length before the next wave begins. Both callbacks are set, which puts their
    // storage into the allocation count.
    auto wave = [&] {
        for (int i = 0; i < 1000; ++i)
            Tween::Float(0.0f, 1.0f, kFrame, [&sink](float v) { sink += v; })
                .SetEase(Ease::InQuart)
                .OnComplete([&done] { ++done; });
        system.Advance(kFrame, kFrame);
        system.Advance(kFrame, kFrame);
    };
    // An untimed wave first, so that the growth of the pool to 1000 tweens falls before the
    // counter is read.
    wave();
    long before = AllocationCount();
    int64_t starts = 0;
    for (auto _ : state) {
        wave();
        starts += 1000;
    }
    long allocations = AllocationCount() - before;
    benchmark::DoNotOptimize(sink);
    // Averages over all starts in the timed loop: 5 heap blocks in 10 waves would show as 5 /
    // 10000 = 0.0005.
    state.counters["allocs_per_start"] = static_cast<double>(allocations) / static_cast<double>(starts);
    state.SetItemsProcessed(starts);
}
BENCHMARK(BM_Tweens_StartSteadyState);

// Dense samples of every curve both libraries define the same way.
template <class E>
float MaxDifference(Ease ours, const E& theirs) {
    float worst = 0;
    // Both ends are included, hence 10001 samples. Each x is computed from i rather than summed
    // up, so rounding does not build up along the curve.
    for (int i = 0; i <= 10000; ++i) {
        float x = static_cast<float>(i) / 10000.0f;
        worst = std::max(worst, std::fabs(EaseValue(ours, x) - theirs.run(x, 0.0f, 1.0f)));
    }
    return worst;
}

void BM_Eases_MaxDifferenceVsTweeny(benchmark::State& state) {
    using e = tweeny::easing;
    struct Row {
        const char* name;
        float diff;
    };
    std::vector<Row> rows;
    for (auto _ : state) {
        // The pairs are matched by hand, and the name is just the printed label. A curve set
        // against the wrong counterpart would show up as a large difference.
        rows = {
            {"Linear", MaxDifference(Ease::Linear, e::linear)},
            {"InSine", MaxDifference(Ease::InSine, e::sinusoidalIn)},
            {"OutSine", MaxDifference(Ease::OutSine, e::sinusoidalOut)},
            {"InOutSine", MaxDifference(Ease::InOutSine, e::sinusoidalInOut)},
            {"InQuad", MaxDifference(Ease::InQuad, e::quadraticIn)},
            {"OutQuad", MaxDifference(Ease::OutQuad, e::quadraticOut)},
            {"InOutQuad", MaxDifference(Ease::InOutQuad, e::quadraticInOut)},
            {"InCubic", MaxDifference(Ease::InCubic, e::cubicIn)},
            {"OutCubic", MaxDifference(Ease::OutCubic, e::cubicOut)},
            {"InOutCubic", MaxDifference(Ease::InOutCubic, e::cubicInOut)},
            {"InQuart", MaxDifference(Ease::InQuart, e::quarticIn)},
            {"OutQuart", MaxDifference(Ease::OutQuart, e::quarticOut)},
            {"InOutQuart", MaxDifference(Ease::InOutQuart, e::quarticInOut)},
            {"InQuint", MaxDifference(Ease::InQuint, e::quinticIn)},
            {"OutQuint", MaxDifference(Ease::OutQuint, e::quinticOut)},
            {"InOutQuint", MaxDifference(Ease::InOutQuint, e::quinticInOut)},
            {"InExpo", MaxDifference(Ease::InExpo, e::exponentialIn)},
            {"OutExpo", MaxDifference(Ease::OutExpo, e::exponentialOut)},
            {"InOutExpo", MaxDifference(Ease::InOutExpo, e::exponentialInOut)},
            {"InCirc", MaxDifference(Ease::InCirc, e::circularIn)},
            {"OutCirc", MaxDifference(Ease::OutCirc, e::circularOut)},
            {"InOutCirc", MaxDifference(Ease::InOutCirc, e::circularInOut)},
            {"InElastic", MaxDifference(Ease::InElastic, e::elasticIn)},
            {"OutElastic", MaxDifference(Ease::OutElastic, e::elasticOut)},
            {"InOutElastic", MaxDifference(Ease::InOutElastic, e::elasticInOut)},
            {"InBack", MaxDifference(Ease::InBack, e::backIn)},
            {"OutBack", MaxDifference(Ease::OutBack, e::backOut)},
            {"InOutBack", MaxDifference(Ease::InOutBack, e::backInOut)},
            {"InBounce", MaxDifference(Ease::InBounce, e::bounceIn)},
            {"OutBounce", MaxDifference(Ease::OutBounce, e::bounceOut)},
            {"InOutBounce", MaxDifference(Ease::InOutBounce, e::bounceInOut)},
        };
    }
    // Static, so the table is printed once even if the library calls this function again, for
    // instance for repetitions.
    static bool printed = false;
    if (!printed) {
        printed = true;
        std::printf("Max |ours - tweeny| over 10001 samples:\n");
        for (const Row& r : rows) std::printf("  %-13s %.2e\n", r.name, static_cast<double>(r.diff));
    }
    float worst = 0;
    for (const Row& r : rows) worst = std::max(worst, r.diff);
    state.counters["max_diff"] = worst;
}
// The result does not depend on timing, so one pass over the curves is enough.
BENCHMARK(BM_Eases_MaxDifferenceVsTweeny)->Iterations(1);

}  // namespace

BENCH_FIGURE("tweens", "updates per microsecond, 10000 float tweens", "BM_Tweens_Ours/10000", nullptr,
             nullptr, "per us", 1.0, "updates_per_us");
BENCH_FIGURE("tweens", "tweeny updates per microsecond, 10000 float tweens", "BM_Tweens_Tweeny/10000",
             nullptr, nullptr, "per us", 1.0, "updates_per_us");
BENCH_FIGURE("tweens", "updates per microsecond, 100000 float tweens", "BM_Tweens_Ours/100000", nullptr,
             nullptr, "per us", 1.0, "updates_per_us");
BENCH_FIGURE("tweens", "tweeny updates per microsecond, 100000 float tweens", "BM_Tweens_Tweeny/100000",
             nullptr, nullptr, "per us", 1.0, "updates_per_us");
// Ours with tweeny as the baseline. The 100000 is the number of tweens one iteration updates and
// has to follow the benchmark's argument.
BENCH_FIGURE("tweens", "update per tween, 100000 tweens", "BM_Tweens_Ours/100000", "BM_Tweens_Tweeny/100000",
             "tweeny", "ns", 100000);
BENCH_FIGURE("tweens", "allocations per tween start in steady state", "BM_Tweens_StartSteadyState", nullptr,
             nullptr, "allocations", 1.0, "allocs_per_start");
