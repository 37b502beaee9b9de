#include "input/InputSystem.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/input/Joystick.h"

namespace engine {

// A new world starts with nothing held.
InputSystem::InputSystem() {
    Input::Reset();
}
InputSystem::~InputSystem() {
    Input::Reset();
}

void InputSystem::SetSource(std::unique_ptr<InputSource> source) {
    source_ = std::move(source);
}

void InputSystem::OnInput(World& world) {
    frame_.BeginFrame();
    if (source_) {
        source_->Poll(world, frame_);
    } else {
        frame_ = InputFrame{};
    }
    Input::Apply(frame_);
    DispatchButtons(world);
    // Index loop: a joystick's update never adds or removes joysticks.
    for (size_t i = 0; i < joysticks_.size(); ++i) joysticks_[i]->ReadInput();
}

void InputSystem::DispatchButtons(World& world) {
    // A press and its release can both come within one frame (a quick tap).
    if (Input::GetPointerDown()) pressedButton_ = HitTestButton(world, Input::PointerPosition(), buttons_);
    if (!Input::GetPointerUp() && Input::GetPointer()) return;
    Button* pressed = pressedButton_.Get();
    pressedButton_ = nullptr;
    if (pressed && Input::GetPointerUp() &&
        HitTestButton(world, Input::PointerPosition(), buttons_) == pressed)
        pressed->Click();
}

void InputSystem::AddJoystick(Joystick& joystick) {
    if (std::find(joysticks_.begin(), joysticks_.end(), &joystick) == joysticks_.end())
        joysticks_.push_back(&joystick);
}

void InputSystem::RemoveJoystick(Joystick& joystick) {
    joysticks_.erase(std::remove(joysticks_.begin(), joysticks_.end(), &joystick), joysticks_.end());
}

}  // namespace engine
