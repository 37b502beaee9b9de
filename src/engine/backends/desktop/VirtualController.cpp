/*
 * Plugs a software game controller into SDL, so its stick movements arrive as ordinary controller
 * events and rumble requests come back through a callback. Attach registers the device and opens
 * it, SetLeftStick writes its axes, and the destructor closes and unplugs it.
 */
#include "backends/desktop/VirtualController.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

// SDL calls this with the pointer given as userdata. Strengths are scaled from 0…65535 to 0…1, and
// returning 0 reports success.
int VirtualController::OnRumble(void* self, unsigned short low, unsigned short high) {
    static_cast<VirtualController*>(self)->rumbles_.push_back(
        {static_cast<float>(low) / 65535.0f, static_cast<float>(high) / 65535.0f});
    return 0;
}

Result<std::unique_ptr<VirtualController>> VirtualController::Attach() {
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        return Status::Fail(std::string("cannot start the controller system: ") + SDL_GetError());
    }
    // A software controller is driven whether or not a window has focus
    // (a hidden test window never has it).
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    std::unique_ptr<VirtualController> c(new VirtualController());
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    // One bit for each axis: with 6 axes the mask is (1 << 6) - 1 = 63.
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1u;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1u;
    desc.name = "Virtual Controller";
    // SDL keeps this raw pointer for the callback, so the object must stay at one address until it
    // is detached; the unique_ptr can move without moving the object.
    desc.userdata = c.get();
    desc.Rumble = [](void* self, Uint16 low, Uint16 high) { return OnRumble(self, low, high); };
    c->deviceIndex_ = SDL_JoystickAttachVirtualEx(&desc);
    if (c->deviceIndex_ < 0) {
        return Status::Fail(std::string("cannot plug in a virtual controller: ") + SDL_GetError());
    }
    c->joystick_ = SDL_JoystickOpen(c->deviceIndex_);
    if (!c->joystick_) {
        std::string why = std::string("cannot open the virtual controller: ") + SDL_GetError();
        SDL_JoystickDetachVirtual(c->deviceIndex_);
        return Status::Fail(std::move(why));
    }
    return c;
}

VirtualController::~VirtualController() {
    auto* js = static_cast<SDL_Joystick*>(joystick_);
    // Device indices shift as devices come and go: find ours by instance.
    SDL_JoystickID id = SDL_JoystickInstanceID(js);
    // The instance id has to be read before this close, as the handle must not be used afterwards.
    SDL_JoystickClose(js);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
}

void VirtualController::SetLeftStick(Vector2 stick) {
    // The clamp keeps the cast within Sint16. A push of 0.5 becomes 16383, the fraction being cut
    // off, and -1 becomes -32767.
    auto axis = [](float v) { return static_cast<Sint16>(std::clamp(v, -1.0f, 1.0f) * 32767.0f); };
    auto* js = static_cast<SDL_Joystick*>(joystick_);
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTX, axis(stick.x));
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY,
                               axis(-stick.y));  // controllers count down as positive
}

}  // namespace engine
