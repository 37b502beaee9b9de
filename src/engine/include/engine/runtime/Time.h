#pragma once
// Frame time of one world. Game code reads deltaTime (scaled, seconds) and
// unscaledDeltaTime; inside FixedUpdate deltaTime is the fixed step.
#include <cstdint>

namespace engine {

struct Time {
    double time = 0.0;          // scaled seconds since start
    double unscaledTime = 0.0;  // real (or simulated real) seconds since start
    double fixedTime = 0.0;     // scaled time of the last fixed step
    float deltaTime = 0.0f;
    float unscaledDeltaTime = 0.0f;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1.0f;
    float maximumDeltaTime = 0.3333333f;  // fixed steps per frame are capped by this much scaled time
    int64_t frameCount = 0;
    bool inFixedStep = false;

    // What behaviours read as the frame time: the fixed step inside FixedUpdate.
    float DeltaTime() const { return inFixedStep ? fixedDeltaTime : deltaTime; }
};

// Device and engine settings the game sets at start; the window applies them.
struct EngineSettings {
    int targetFrameRate = -1;  // -1: platform default
    static constexpr int kSleepNever = -1;
    static constexpr int kSleepSystem = -2;
    int sleepTimeout = kSleepSystem;
};

}  // namespace engine
