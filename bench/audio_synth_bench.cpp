// Start-up cost of synthesising the game's clips: the music is made when it
// first plays (the first frame), each effect when it first sounds.
#include <benchmark/benchmark.h>

#include "audio/AudioSynth.h"
#include "bench_figures.h"

namespace {

void BM_AudioSynth_Music(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::AudioSynth::Music());
}
BENCHMARK(BM_AudioSynth_Music)->Unit(benchmark::kMillisecond);

void BM_AudioSynth_Effects(benchmark::State& state) {
    for (auto _ : state)
        for (const char* kind : {"coin", "build", "click", "tap", "hire", "unlock", "upgrade", "refused"}) {
            engine::PcmClip clip;
            benchmark::DoNotOptimize(engine::AudioSynth::Make(kind, clip));
        }
}
BENCHMARK(BM_AudioSynth_Effects)->Unit(benchmark::kMillisecond);

BENCH_FIGURE("audio", "music synthesis (48 s, at its first play)", "BM_AudioSynth_Music", nullptr, nullptr,
             "ms");
BENCH_FIGURE("audio", "every effect's synthesis (eight clips)", "BM_AudioSynth_Effects", nullptr, nullptr,
             "ms");

}  // namespace
