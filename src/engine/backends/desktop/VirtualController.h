#pragma once
// A game controller that exists only in software: plugged in while the
// object lives, with a left stick that can be pushed and a record of the
// rumbles it was asked to play. Tests and scripted runs use it where no
// real controller is connected. Needs an open Window (the controller
// system comes up with it); the window sees it plugged in at its next Poll.
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Math.h"
#include "engine/runtime/Result.h"

namespace engine {

class VirtualController {
public:
    // The controller plugged in, or why it could not be.
    static Result<std::unique_ptr<VirtualController>> Attach();
    ~VirtualController();
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    // −1…1, up positive; the window reads it at its next Poll.
    void SetLeftStick(Vector2 stick);

    // Motor strengths in [0, 1], in the order asked (a rumble's end is a
    // call with both at 0).
    struct RumbleCall {
        float lowFrequency, highFrequency;
    };
    const std::vector<RumbleCall>& Rumbles() const { return rumbles_; }

private:
    VirtualController() = default;
    static int OnRumble(void* self, unsigned short low, unsigned short high);
    int deviceIndex_ = -1;
    void* joystick_ = nullptr;  // SDL_Joystick
    std::vector<RumbleCall> rumbles_;
};

}  // namespace engine
