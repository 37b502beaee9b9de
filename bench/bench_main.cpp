// Runs the benchmarks and prints one line per figure:
//   NAME: FIGURE VALUE UNIT (vs BASELINE VALUE UNIT, ratio R)
// Comparisons between a benchmark and its baseline measured in the same run
// are declared with BENCH_FIGURE in the benchmark files, and those measured
// in alternating rounds by one benchmark with BENCH_PAIRED:
//   NAME: FIGURE VALUE UNIT (vs BASELINE VALUE UNIT, ratio R, quartiles L..H over N rounds)
// and those against a figure recorded once (BENCH_RECORDED):
//   NAME: FIGURE VALUE UNIT (vs BASELINE VALUE UNIT, recorded; ratio R)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench_figures.h"
#include "engine/runtime/Log.h"

namespace {
struct Result {
    double nsPerIter = 0;
    std::map<std::string, double> counters;
};

class FigureReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    std::map<std::string, Result> results;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            Result res;
            res.nsPerIter = r.GetAdjustedRealTime() * UnitScale(r.time_unit);
            for (const auto& [k, c] : r.counters) res.counters[k] = c.value;
            results[r.benchmark_name()] = res;
        }
    }
    static double UnitScale(benchmark::TimeUnit u) {
        switch (u) {
            case benchmark::kNanosecond:
                return 1.0;
            case benchmark::kMicrosecond:
                return 1e3;
            case benchmark::kMillisecond:
                return 1e6;
            case benchmark::kSecond:
                return 1e9;
        }
        return 1.0;
    }
};

void PrintValue(double ns, const char* unit, double& value) {
    std::string u = unit;
    if (u == "us")
        value = ns / 1e3;
    else if (u == "ms")
        value = ns / 1e6;
    else if (u == "s")
        value = ns / 1e9;
    else
        value = ns;
}
}  // namespace

namespace bench {
std::vector<Comparison>& Comparisons() {
    static std::vector<Comparison> c;
    return c;
}
int Register(const Comparison& c) {
    Comparisons().push_back(c);
    return 0;
}
}  // namespace bench

int main(int argc, char** argv) {
    // The software rasteriser (Mesa's llvmpipe, what draws here without a
    // GPU) splits each frame over as many threads as the machine has cores
    // and waits for the last. On a shared machine some of them wait for a
    // core other programs hold, and a frame's time is then the machine's
    // load, not the frame: the pacing figure moved from 1.16 to 1.31
    // between two runs on 15 cores. Four threads (fewer on a smaller
    // machine) keep the drawn figures still; a value set outside is kept.
    // Read once, when the first GL context is made.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 0);
    // One line per figure: the game's notes (a park loaded with nothing
    // earned while away) would come between them; warnings still show.
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& c : bench::Comparisons()) {
        auto it = reporter.results.find(c.benchmark);
        if (it == reporter.results.end()) continue;
        if (c.paired) {
            const std::map<std::string, double>& k = it->second.counters;
            auto get = [&](const char* name) {
                auto f = k.find(name);
                return f == k.end() ? 0.0 : f->second;
            };
            std::printf("%s: %s %.4g %s (vs %s %.4g %s, ratio %.3f, quartiles %.3f..%.3f over %.0f rounds)\n",
                        c.name, c.figure, get("value"), c.unit, c.baselineLabel, get("baseline"), c.unit,
                        get("ratio"), get("ratio_low"), get("ratio_high"), get("rounds"));
            continue;
        }
        double value;
        if (c.counter) {
            auto ct = it->second.counters.find(c.counter);
            if (ct == it->second.counters.end()) continue;
            value = ct->second;
        } else {
            PrintValue(it->second.nsPerIter / c.perIteration, c.unit, value);
        }
        std::printf("%s: %s %.4g %s", c.name, c.figure, value, c.unit);
        if (c.baseline) {
            auto bt = reporter.results.find(c.baseline);
            if (bt != reporter.results.end()) {
                double base;
                PrintValue(bt->second.nsPerIter / c.perIteration, c.unit, base);
                std::printf(" (vs %s %.4g %s, ratio %.3f)", c.baselineLabel, base, c.unit,
                            base > 0 ? value / base : 0.0);
            }
        } else if (c.recorded > 0) {
            std::printf(" (vs %s %.4g %s, recorded; ratio %.3f)", c.baselineLabel, c.recorded, c.unit,
                        value / c.recorded);
        }
        std::printf("\n");
    }
    benchmark::Shutdown();
    return 0;
}
