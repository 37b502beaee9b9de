/*
 * Produces pseudo-random numbers from a 128-bit state, with one shared generator behind the static
 * functions. A 64-bit seed is spread over both state words, and both Range functions and Value
 * draw through NextU32, one step per number. The shared state also keeps the seed and a frame
 * number, from which ClockSeed derives a value without advancing the generator.
 */
#include "engine/runtime/Random.h"

#include <chrono>

namespace engine {
namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t ClockNow() {
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
struct RandomState {
    // Must stay declared before engine, whose initializer reads it.
    uint64_t seed = ClockNow();
    RandomGenerator engine{seed};
    int64_t clock = 0;
};
RandomState& State() {
    static RandomState s;
    return s;
}
}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
    uint64_t x = seed;
    state_[0] = SplitMix(x);
    state_[1] = SplitMix(x);
    // An all-zero state would yield zeros forever.
    if (state_[0] == 0 && state_[1] == 0) state_[1] = 1;
}

uint32_t RandomGenerator::NextU32() {
    // xoroshiro128+
    uint64_t s0 = state_[0], s1 = state_[1];
    uint64_t result = s0 + s1;
    s1 ^= s0;
    state_[0] = ((s0 << 24) | (s0 >> 40)) ^ s1 ^ (s1 << 16);
    state_[1] = (s1 << 37) | (s1 >> 27);
    return static_cast<uint32_t>(result >> 32);
}

int RandomGenerator::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Scales the draw by multiply and shift instead of a remainder: for Range(1, 7) the span is 6,
    // and a draw of 0x80000000 gives 3, so the result is 4.
    return static_cast<int>(min + static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

float RandomGenerator::Value() {
    // 24 bits mapped onto [0, 1] with both ends reachable.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1u);
}

float RandomGenerator::Range(float min, float max) {
    float v = min + (max - min) * Value();
    // Keep the result inside the range despite rounding.
    if (min <= max) return v < min ? min : (v > max ? max : v);
    // Reached when min is above max; the bounds are clamped the other way round.
    return v < max ? max : (v > min ? min : v);
}

RandomGenerator& Random::Engine() {
    return State().engine;
}
void Random::Seed(uint64_t seed) {
    State().seed = seed;
    State().engine.Seed(seed);
}
uint64_t Random::ClockSeed() {
    // The same seed and frame give the same result, however many numbers were drawn.
    uint64_t x = State().seed ^ (static_cast<uint64_t>(State().clock) * 0x2545F4914F6CDD1Dull);
    return SplitMix(x);
}
void Random::SetClock(int64_t frame) {
    State().clock = frame;
}

}  // namespace engine
