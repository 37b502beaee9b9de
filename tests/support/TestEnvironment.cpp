// Devices of the test program: no sound card and no display are needed, so
// SDL opens its dummy audio driver and its offscreen video driver unless the
// caller's environment names others. Set here, before main, rather than as a
// ctest property: the test discovery of CMake 3.25 splits a property list at
// its semicolons, and only the first variable would reach the tests.
//
// The engine's random numbers start from a fixed seed in every test, so a
// test that never seeds them sees the same draws on every run (the game
// seeds them from the clock).
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/runtime/Random.h"

namespace {

[[maybe_unused]] const bool kDevicesSet = [] {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    return true;
}();

class FixedRandom : public ::testing::Environment {
public:
    void SetUp() override { engine::Random::Seed(20270104); }
};

[[maybe_unused]] ::testing::Environment* const kFixedRandom =
    ::testing::AddGlobalTestEnvironment(new FixedRandom);

}  // namespace
