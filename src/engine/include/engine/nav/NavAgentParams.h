#pragma once
// Settings of one walking agent in a NavCrowd. Lengths in world units,
// speeds in units per second, acceleration in units per second squared.
#include <cstdint>

#include "engine/runtime/StrongId.h"

namespace engine {

// An agent's place in its crowd (a walker, or a moving obstacle's carried
// agent): a small number, reused once the agent is removed. Not to be mixed
// up with any other number.
using NavAgentId = StrongId<struct NavAgentIdTag, int>;
inline constexpr NavAgentId kNoNavAgent{-1};

// Steering features an agent uses; combine with |.
enum NavUpdateFlags : uint8_t {
    kNavAnticipateTurns = 1,     // round corners instead of walking to each one
    kNavObstacleAvoidance = 2,   // steer around other agents and walls
    kNavSeparation = 4,          // keep a little apart from neighbours
    kNavOptimizeVisibility = 8,  // shortcut the path where the next corner is visible
    kNavOptimizeTopology = 16,   // now and then re-plan the nearby path for a shorter one
    kNavAllUpdates = 31,
};

struct NavAgentParams {
    float radius = 0.25f;
    float height = 1.8f;
    float speed = 3.5f;
    float acceleration = 8.0f;
    // The agent counts as arrived, and stops, once the rest of its path is at
    // most this long (never less than the crowd's arrival tolerance).
    float stoppingDistance = 0.0f;
    // 0 is the highest precedence, 99 the lowest; see NavCrowd.
    int avoidancePriority = 50;
    uint8_t updateFlags = kNavAllUpdates;
    bool operator==(const NavAgentParams&) const = default;
};

}  // namespace engine
