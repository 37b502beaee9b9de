// Start-up cost of synthesising the game's clips.
#include <benchmark/benchmark.h>

#include "platform/audio/AudioSynth.h"

namespace {

// Times one pass over the four clips, so the milliseconds reported are their sum; DoNotOptimize
// keeps the compiler from dropping results that nothing else uses.
void BM_AudioSynth_AllClips(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::AudioSynth::Coin());
        benchmark::DoNotOptimize(engine::AudioSynth::Build());
        benchmark::DoNotOptimize(engine::AudioSynth::Click());
        benchmark::DoNotOptimize(engine::AudioSynth::MusicLoop());
    }
}
BENCHMARK(BM_AudioSynth_AllClips)->Unit(benchmark::kMillisecond);

}  // namespace
