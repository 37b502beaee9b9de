#pragma once
// Timings that hold still on a shared machine. A figure compared with a
// baseline is measured in alternating rounds (the figure, the baseline, the
// baseline, the figure, ...), each round a short burst of steps timed on the
// thread's own CPU clock: a round that another process slows down is an
// outlier on one side only, and a slow stretch of the machine falls on both
// sides alike. What is reported is the median over the rounds, and for the
// ratio the median of the per-round ratios with its interquartile spread.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace bench {

// Nanoseconds of CPU time this thread has used.
inline double ThreadCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec);
}

// The value at quantile q (0..1) of `values` (reordered).
inline double Quantile(std::vector<double>& values, double q) {
    if (values.empty()) return 0.0;
    const size_t k = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

struct Spread {
    double median = 0, low = 0, high = 0;  // median and the quartiles around it
};
inline Spread SpreadOf(std::vector<double> values) {
    return {Quantile(values, 0.5), Quantile(values, 0.25), Quantile(values, 0.75)};
}

// Per-step CPU times of two sides measured in alternating rounds.
struct PairedTimes {
    std::vector<double> figure, baseline;  // nanoseconds per step, one entry per round

    // Exports the counters bench_main prints for a BENCH_PAIRED figure:
    // value and baseline (per step, in `unitNs` nanoseconds), the ratio with
    // its quartiles, and the number of rounds.
    void Report(benchmark::State& state, double unitNs) const {
        std::vector<double> ratios;
        for (size_t i = 0; i < figure.size() && i < baseline.size(); ++i)
            if (baseline[i] > 0) ratios.push_back(figure[i] / baseline[i]);
        const Spread r = SpreadOf(ratios);
        state.counters["value"] = SpreadOf(figure).median / unitNs;
        state.counters["baseline"] = SpreadOf(baseline).median / unitNs;
        state.counters["ratio"] = r.median;
        state.counters["ratio_low"] = r.low;
        state.counters["ratio_high"] = r.high;
        state.counters["rounds"] = static_cast<double>(ratios.size());
    }
};

// Runs `rounds` rounds of `steps` calls of each side, alternating which side
// goes first, and records the time per call of each side: the thread's CPU
// time around the calls, or, for a side that returns a number, the sum of
// what it returns (nanoseconds it measured itself).
template <class Figure, class Baseline>
PairedTimes MeasurePaired(int rounds, int steps, Figure&& figure, Baseline&& baseline) {
    PairedTimes out;
    out.figure.reserve(static_cast<size_t>(rounds));
    out.baseline.reserve(static_cast<size_t>(rounds));
    auto time = [steps](auto& side) {
        if constexpr (std::is_void_v<decltype(side())>) {
            const double t0 = ThreadCpuNs();
            for (int i = 0; i < steps; ++i) side();
            return (ThreadCpuNs() - t0) / steps;
        } else {
            double ns = 0;
            for (int i = 0; i < steps; ++i) ns += side();
            return ns / steps;
        }
    };
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            out.figure.push_back(time(figure));
            out.baseline.push_back(time(baseline));
        } else {
            out.baseline.push_back(time(baseline));
            out.figure.push_back(time(figure));
        }
    }
    return out;
}

}  // namespace bench
