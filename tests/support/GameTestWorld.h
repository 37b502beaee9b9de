#pragma once
// A headless world for game-rule tests, with the recording devices installed
// for the test and removed after it.
#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"
#include "support/InstalledDevices.h"

class GameTestWorld : public ::testing::Test, protected InstalledDevices {
protected:
    std::unique_ptr<engine::World> world;

    void SetUp() override {
        // A fixed seed: a test sees the same draws on every run.
        engine::Random::Seed(20261223);
        world = std::make_unique<engine::World>();
    }
    // The world goes while the devices it may still talk to are installed.
    void TearDown() override { world.reset(); }
    // Simulated seconds at the default 1/60 s frame.
    void RunSeconds(double seconds) { world->RunSeconds(seconds); }
};
