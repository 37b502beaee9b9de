#pragma once
// Where game code finds the device services. The program installs its
// local services (or a test its recorders); without any, calls go to quiet
// stand-ins. A world system ticks them once per frame.
#include "engine/services/DeviceServices.h"

namespace engine {

class World;

class Services {
public:
    static DeviceServices& Get();
    // Installs the services (not owned; must outlive their use). Null
    // restores the quiet stand-ins.
    static void Install(DeviceServices* services);
    // Makes sure the world ticks the services once per frame.
    static void AttachTo(World& world);
};

}  // namespace engine
