#pragma once
// Input for headless runs and tests: an input script's commands, or commands
// scheduled in code at given times or frames. The pointer is a touch: it is
// held while the script holds it, for the one frame of a click, and while
// the stick is deflected or a walk is under way (a player steering the
// on-screen joystick keeps a finger on the screen). A click while the
// pointer is already held only moves it: there is no second press.
#include <bitset>
#include <string>
#include <vector>

#include "engine/runtime/Object.h"
#include "input/InputScript.h"
#include "input/InputSource.h"

namespace engine {

class GameObject;
class World;

class ScriptedInput final : public InputSource {
public:
    // A walk ends when the keeper stands this close to its target (world
    // units, measured in X/Z).
    static constexpr float kArriveDistance = 0.3f;
    // Within this distance (world units) the stick eases off, down to
    // kMinWalkStick, so a fast keeper does not overshoot the target.
    static constexpr float kEaseDistance = 1.0f;
    static constexpr float kMinWalkStick = 0.35f;
    // Where a plain hold touches the screen (fractions of width and height):
    // the lower middle, where a thumb rests on the joystick.
    static constexpr float kHoldX = 0.5f, kHoldY = 0.25f;

    ScriptedInput() = default;
    explicit ScriptedInput(const InputScript& script);

    // Commands made in code.
    static InputCommand Stick(float x, float y);
    static InputCommand Hold();
    static InputCommand Release();
    static InputCommand Click(float fractionX, float fractionY);
    static InputCommand Key(std::string name);
    static InputCommand WalkTo(std::string objectPath);
    // Schedules a command at seconds of unscaled time, or in a frame number.
    void At(double seconds, InputCommand command);
    void AtFrame(int64_t frame, InputCommand command);

    // Problems that would only show during the run, found before it: walk
    // targets that name no object, walks with no keeper to steer.
    std::vector<std::string> Validate(const World& world) const;

    // Every command has acted and no walk is under way.
    bool Finished() const;
    bool Walking() const { return walking_; }
    size_t PendingCount() const;

    void Poll(World& world, InputFrame& frame) override;

private:
    void Execute(World& world, const InputCommand& command);
    void StartWalk(World& world, const InputCommand& command);
    void Steer();
    GameObject* FindKeeper(const World& world) const;

    std::string fileName_;
    std::vector<InputCommand> byTime_;   // sorted by time
    std::vector<InputCommand> byFrame_;  // sorted by frame
    size_t nextTime_ = 0, nextFrame_ = 0;

    bool hold_ = false;
    bool clickThisFrame_ = false;
    Vector2 pointer_{};  // pixels
    bool scriptedStick_ = false;
    Vector2 stick_{};
    std::bitset<kKeyCount> keysToRelease_;
    bool walking_ = false;
    Ref<GameObject> walkTarget_;
    Ref<GameObject> walkKeeper_;
    Ref<GameObject> keeper_;
    bool keeperSet_ = false;
};

}  // namespace engine
