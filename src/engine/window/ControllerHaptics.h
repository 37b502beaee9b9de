#pragma once
// Haptics on a desktop: the phone's haptic patterns played as rumbles of
// the window's game controllers.
//
//   localHaptics.SetRumbleHandler(ControllerRumbleHandler(window));
#include "engine/services/DeviceServices.h"
#include "window/Window.h"

namespace engine {

// Plays each rumble on the window's controllers (none connected: nothing).
// The window must outlive the handler, or the handler be removed first.
RumbleHandler ControllerRumbleHandler(Window& window);

}  // namespace engine
