/*
 * Gives access to the current device services and ticks them at the end of each frame. Until some
 * are installed, calls go to a quiet set of recorders.
 */
#include "engine/services/Services.h"

#include "engine/runtime/World.h"
#include "services/RecordingServices.h"

namespace engine {
namespace {
struct ServicesState {
    RecordingServices quiet = MakeRecordingServices();
    DeviceServices* installed = nullptr;
};
ServicesState& State() {
    static ServicesState s;
    return s;
}

class ServiceTicker final : public WorldSystem {
public:
    void OnEndOfFrame(World&) override { Services::Get().Tick(); }
};
}  // namespace

DeviceServices& Services::Get() {
    ServicesState& s = State();
    return s.installed ? *s.installed : s.quiet.services;
}

// The pointer is not owned and must stay valid while installed; null returns to the recorders.
void Services::Install(DeviceServices* services) {
    State().installed = services;
}

void Services::AttachTo(World& world) {
    world.GetOrAddSystem<ServiceTicker>();
}

}  // namespace engine
