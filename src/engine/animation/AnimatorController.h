#pragma once
// An animation state machine's definition: typed parameters, named states
// and transitions with conditions. Scene data writes it as three text lists
// (see Parse); code can build one directly.
//
//   parameters:  "IsRun:bool", "RunSpeed:float=1", "Jump:trigger", "IsRide:int"
//   states:      "Idle", "Run:0.8" (clip length in seconds, default 1),
//                "Run:0.8:1.5" (and a speed multiplier)
//   transitions: "Idle -> Run: IsRun == true"
//                "Run -> Idle: !IsRun"
//                "Any -> Wave: Wave"            (a trigger, or a bool being true)
//                "Walk -> Run: Speed > 0.1 && IsRun"
//                "Spin -> Idle: exit 1"         (at normalised time 1)
// Conditions: NAME, !NAME, NAME == V, NAME != V, NAME > V, NAME < V, and
// "exit T". A transition with no condition leaves at exit time 1. "Any" (or
// "*") as the source is checked from every state before the state's own.
// A parameter that the list does not declare is declared by its first use:
// a bare name is a trigger, "!NAME" or a comparison with true/false a bool,
// == / != with a whole number an int, anything else a float.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    uint32_t hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into the parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorState {
    std::string name;
    uint32_t hash = 0;
    float length = 1.0f;  // seconds of one pass at speed 1
    float speed = 1.0f;   // multiplier on the animator's speed
};

inline constexpr int kAnyState = -1;

struct AnimatorTransition {
    int from = kAnyState;  // state index, or kAnyState
    int to = 0;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.0f;  // normalised time of the source state
};

// FNV-1a of the name: parameter and state names are looked up by it.
uint32_t AnimatorHash(std::string_view name);

struct AnimatorControllerParse;

struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    int defaultState = 0;  // -1 when there are no states

    int FindParameter(std::string_view name) const;
    int FindParameter(uint32_t hash, std::string_view name) const;
    int FindState(std::string_view name) const;

    // Building in code; return the new index (or the existing one).
    int AddParameter(std::string_view name, AnimatorParameterType type);
    int AddState(std::string_view name, float length = 1.0f, float speed = 1.0f);
    // Errors in the condition text come back as messages.
    std::vector<std::string> AddTransition(std::string_view definition);

    // Reads the scene's three lists. `defaultState` empty means the first
    // state. Every problem is one message naming the list entry.
    static AnimatorControllerParse Parse(const std::vector<std::string>& parameters,
                                         const std::vector<std::string>& states,
                                         const std::vector<std::string>& transitions,
                                         std::string_view defaultState);
};

struct AnimatorControllerParse {
    AnimatorController controller;
    std::vector<std::string> errors;
    bool Ok() const { return errors.empty(); }
};

}  // namespace engine
