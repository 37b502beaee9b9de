// Cost of shortening a money amount, as the balance counter does every frame
// while it counts up.
#include <benchmark/benchmark.h>

#include "core/MoneyText.h"

namespace {

void BM_MoneyText_FloatForm(benchmark::State& state) {
    const float amounts[] = {15000.0f, 999.6f, 1234.0f, 99999.0f, 250000.0f, 1234567.0f, 16777216.0f, 42.0f};
    std::size_t i = 0;
    for (auto _ : state) {
        SmallCurrency small = MoneyText::GetSmallCurrency(amounts[i++ % 8], MidpointRounding::ToEven);
        benchmark::DoNotOptimize(small);
    }
}
BENCHMARK(BM_MoneyText_FloatForm);

void BM_MoneyText_IntegerForm(benchmark::State& state) {
    const int amounts[] = {15000, 999, 1234, 99999, 250000, 1234567, 16777217, 42};
    std::size_t i = 0;
    for (auto _ : state) {
        SmallCurrency small = MoneyText::GetSmallCurrency(amounts[i++ % 8]);
        benchmark::DoNotOptimize(small);
    }
}
BENCHMARK(BM_MoneyText_IntegerForm);

}  // namespace
