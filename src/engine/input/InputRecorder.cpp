/*
 * Turns each frame's input state into script lines and appends them to a growing text. OnInput
 * reads the pointer, one joystick and the keys from the state already applied for the frame. A
 * press that is still down is held back until the next frame shows whether it was a click or a
 * hold.
 */
#include "input/InputRecorder.h"

#include <cmath>
#include <fstream>

#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/runtime/Screen.h"
#include "input/InputSystem.h"

namespace engine {
namespace {
float Quantise(float v) {
    // For example 0.1234 / 0.001 = 123.4 rounds to 123 and gives 0.123, so slight jitter writes no
    // new lines.
    return std::round(v / InputRecorder::kStickResolution) * InputRecorder::kStickResolution;
}
}  // namespace

Joystick* InputRecorder::FindJoystick(World& world) {
    // The joystick found first is kept for as long as the reference yields it. The result is null
    // when there is no input system or no joystick.
    if (Joystick* j = joystick_.Get()) return j;
    if (auto* input = world.GetSystem<InputSystem>())
        if (!input->Joysticks().empty()) joystick_ = input->Joysticks().front();
    return joystick_.Get();
}

void InputRecorder::OnInput(World& world) {
    const Time& t = world.GetTime();
    // Commands carry the start of the frame: at time 2.00 with a delta of 0.02 that is 1.98.
    const double frameStart = t.unscaledTime - t.unscaledDeltaTime;
    InputCommand c;
    c.time = frameStart;

    // A press from the last frame: released by now makes it a click.
    if (pressPending_) {
        // Goes ahead of this frame's commands because it carries the earlier frame's time.
        pressPending_ = false;
        if (Input::GetPointer()) {
            pendingPress_.kind = InputCommandKind::Hold;
            holding_ = true;
        }
        Add(pendingPress_);
    }
    if (Input::GetPointerDown()) {
        Vector2 p = Input::PointerPosition();
        pendingPress_ = c;
        pendingPress_.kind = InputCommandKind::Click;
        pendingPress_.value = {Mathf::Clamp01(p.x / static_cast<float>(Screen::Width())),
                               Mathf::Clamp01(p.y / static_cast<float>(Screen::Height()))};
        if (Input::GetPointer()) {
            pressPending_ = true;
        } else {
            Add(pendingPress_);  // pressed and released within the frame
        }
    } else if (holding_ && Input::GetPointerUp()) {
        // Only a press written as a hold gets a release line.
        holding_ = false;
        c.kind = InputCommandKind::Release;
        Add(c);
    }

    if (Joystick* j = FindJoystick(world)) {
        Vector2 s{Quantise(j->Horizontal()), Quantise(j->Vertical())};
        // Both sides are rounded to the same steps, so exact comparison works. The last value
        // starts at zero, so a centred stick writes nothing at first.
        if (s.x != lastStick_.x || s.y != lastStick_.y) {
            lastStick_ = s;
            c.kind = InputCommandKind::Stick;
            c.value = s;
            Add(c);
        }
    }

    for (int k = 0; k < kKeyCount; ++k) {
        if (!Input::GetKeyDown(k)) continue;
        c.kind = InputCommandKind::Key;
        c.text = std::string(KeyName(k));
        Add(c);
    }
}

void InputRecorder::Add(const InputCommand& command) {
    AppendInputCommand(text_, command);
    text_ += '\n';
}

std::string InputRecorder::Text() const {
    std::string out = text_;
    if (pressPending_) {
        // Works on a copy, so the text can be taken in mid-run and the press is still decided by
        // the next OnInput.
        InputCommand hold = pendingPress_;
        hold.kind = InputCommandKind::Hold;
        out += FormatInputCommand(hold) + "\n";
    }
    return out;
}

Status InputRecorder::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Status::Fail("cannot write the input recording to " + path);
    out << Text();
    // Brings out write errors that would otherwise surface only in the destructor, which cannot
    // report them.
    out.flush();
    if (!out) return Status::Fail("writing the input recording to " + path + " failed");
    return {};
}

}  // namespace engine
