#pragma once
// A headless world for game-rule tests, with what a test needs to observe a
// player's view: a memory settings store, recording device services and a
// recording audio backend, installed for the test and removed after it.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioSource.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/services/RecordingServices.h"
#include "platform/services/Services.h"

class GameTestWorld : public ::testing::Test {
protected:
    std::unique_ptr<engine::KeyValueStore> store = engine::Prefs::MakeMemoryStore();
    engine::RecordingServices services = engine::MakeRecordingServices();
    engine::RecordingAudioBackend audio;
    std::unique_ptr<engine::World> world;

    void SetUp() override {
        // A fixed seed: a test sees the same draws on every run.
        engine::Random::Seed(20261223);
        engine::Prefs::Install(store.get());
        engine::Services::Install(&services.services);
        engine::Audio::Install(&audio);
        world = std::make_unique<engine::World>();
    }
    void TearDown() override {
        world.reset();
        engine::Audio::Install(nullptr);
        engine::Services::Install(nullptr);
        engine::Prefs::Install(nullptr);
    }
    // Simulated seconds at the default 1/60 s frame.
    void RunSeconds(double seconds) { world->RunSeconds(seconds); }
};
