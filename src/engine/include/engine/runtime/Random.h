#pragma once
// The engine's random numbers. One generator per world, seeded from the clock
// by default or from --seed, so a seeded headless run is reproducible.
#include <cstdint>

namespace engine {

class RandomGenerator {
public:
    explicit RandomGenerator(uint64_t seed = 0x9E3779B97F4A7C15ull) { Seed(seed); }
    void Seed(uint64_t seed);
    uint32_t NextU32();
    // Non-negative 31-bit integer, as general-purpose generators hand out.
    int32_t Next() { return static_cast<int32_t>(NextU32() >> 1); }
    // Integer in [min, maxExclusive); returns min when the range is empty.
    int Range(int min, int maxExclusive);
    // Float in [min, max], both ends included.
    float Range(float min, float max);
    // Float in [0, 1], both ends included.
    float Value();

private:
    uint64_t state_[2];
};

class Random {
public:
    // The world's engine generator (uniform ranges).
    static RandomGenerator& Engine();
    static void Seed(uint64_t seed);
    static int Range(int min, int maxExclusive) { return Engine().Range(min, maxExclusive); }
    static float Range(float min, float max) { return Engine().Range(min, max); }
    static float Value() { return Engine().Value(); }
    // Seed for a "clock-seeded" general-purpose generator: derived from the
    // engine clock (frame count) and the run's seed, so two generators made in
    // the same frame agree, and a seeded run is reproducible.
    static uint64_t ClockSeed();
    // The engine clock the clock seed reads (the world sets it each frame).
    static void SetClock(int64_t frame);
};

}  // namespace engine
