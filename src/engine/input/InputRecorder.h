#pragma once
// Writes what the input did, frame by frame, in the input script format so a
// run can be replayed: "stick" only when the joystick's reading changed,
// "hold" / "release" when the pointer went down and up, "click X Y" for a
// press that lasted one frame or less, "key NAME" when a key went down.
// Runs in the input phase after the input system (joysticks already read).
#include <cstddef>
#include <string>

#include "engine/runtime/Object.h"
#include "engine/runtime/Result.h"
#include "engine/runtime/World.h"
#include "input/InputScript.h"

namespace engine {

class Joystick;

class InputRecorder final : public WorldSystem {
public:
    static constexpr int kOrder = 1000;
    // Stick readings are written to this many decimals; smaller changes are
    // not a change.
    static constexpr float kStickResolution = 1e-3f;

    void OnInput(World& world) override;
    int Order() const override { return kOrder; }

    // The recording as script text (a pending press is written as a hold).
    std::string Text() const;
    // The length of that text so far, in bytes.
    size_t TextBytes() const { return text_.size(); }
    // Writes the script; a failure names the file.
    Status Save(const std::string& path) const;

private:
    Joystick* FindJoystick(World& world);
    void Add(const InputCommand& command);
    // The lines so far: a command is written as it is recorded, so a long
    // run keeps its text, not a record per command.
    std::string text_ = "# recorded input\n";
    Ref<Joystick> joystick_;
    Vector2 lastStick_{};
    bool pressPending_ = false;  // a press not yet known to be a click or a hold
    bool holding_ = false;
    InputCommand pendingPress_;
};

}  // namespace engine
