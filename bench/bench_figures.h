#pragma once
// Declares which benchmark results are printed as figures, and against which
// baseline from the same run.
namespace bench {
struct Comparison {
    const char* name;           // figure group, as bench/run names it ("dispatch")
    const char* figure;         // what is measured ("update call")
    const char* benchmark;      // benchmark name as Google Benchmark reports it
    const char* baseline;       // baseline benchmark name, or nullptr
    const char* baselineLabel;  // how the baseline is named in the line
    const char* unit;           // ns, us, ms or s (time per iteration / perIteration), or the counter's unit
    double perIteration = 1.0;  // divide the time per iteration by this (items per iteration)
    const char* counter = nullptr;  // print this counter instead of the time
    // The benchmark measured both sides itself in alternating rounds
    // (rounds.h): value, baseline and ratio come from its counters.
    bool paired = false;
    // A figure measured once, before its baseline's code was removed, kept
    // as a number (the benchmark's file says when, where and how): printed
    // beside the figure with the ratio. Zero when there is none.
    double recorded = 0.0;
};
int Register(const Comparison& c);
}  // namespace bench

#define BENCH_CAT2(a, b) a##b
#define BENCH_CAT(a, b) BENCH_CAT2(a, b)
#define BENCH_FIGURE(...)                                                  \
    [[maybe_unused]] static const int BENCH_CAT(bench_figure_, __LINE__) = \
        ::bench::Register(::bench::Comparison{__VA_ARGS__})
// A figure and its baseline measured in alternating rounds by one benchmark
// (bench::PairedTimes::Report), printed with the ratio's quartiles.
#define BENCH_PAIRED(name, figure, benchmark, baselineLabel, unit)                            \
    [[maybe_unused]] static const int BENCH_CAT(bench_figure_, __LINE__) = ::bench::Register( \
        ::bench::Comparison{name, figure, benchmark, benchmark, baselineLabel, unit, 1.0, nullptr, true})
// A figure (a counter of the benchmark) printed against a baseline that is a
// recorded number, not code run in the same run.
#define BENCH_RECORDED(name, figure, benchmark, counter, baselineLabel, unit, recordedValue)              \
    [[maybe_unused]] static const int BENCH_CAT(bench_figure_, __LINE__) =                                \
        ::bench::Register(::bench::Comparison{name, figure, benchmark, nullptr, baselineLabel, unit, 1.0, \
                                              counter, false, recordedValue})
