/*
 * Forwards each rumble's strengths, duration and controller to the window, whatever its haptic
 * kind.
 */
#include "window/ControllerHaptics.h"

namespace engine {

RumbleHandler ControllerRumbleHandler(Window& window) {
    return [&window](HapticKind, const HapticRumble& rumble, int controllerId) {
        window.Rumble(rumble.lowFrequency, rumble.highFrequency, rumble.seconds, controllerId);
    };
}

}  // namespace engine
