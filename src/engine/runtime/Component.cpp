/*
 * Describes the two root component types and passes a component's changes of state on to its
 * world. Enabling or disabling asks the world to refresh liveness, and a behaviour that becomes
 * live is queued there for its start. Routines are run by the world too, with the behaviour as
 * their owner.
 */
#include "engine/runtime/Component.h"

#include "engine/runtime/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/World.h"
#include "runtime/ComponentRegistry.h"

namespace engine {

const ComponentType& Component::StaticType() {
    // Built and registered on the first call and never freed, so references to it stay valid.
    static ComponentType* t = [] {
        auto* type = new ComponentType();
        type->name = "Component";
        type->isInstance = [](const Component*) { return true; };
        ComponentRegistry::Add(type);
        return type;
    }();
    return *t;
}

const ComponentType& Behaviour::StaticType() {
    static ComponentType* t = [] {
        auto* type = new ComponentType();
        type->name = "Behaviour";
        type->base = &Component::StaticType();
        type->isInstance = [](const Component* c) { return dynamic_cast<const Behaviour*>(c) != nullptr; };
        ComponentRegistry::Add(type);
        return type;
    }();
    return *t;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before it is attached, a component has no world to tell; only the flag changes.
    if (gameObject_) gameObject_->GetWorld().RefreshLiveness(*this);
}

void Behaviour::EngineAwake() {
    Awake();
}

void Behaviour::EngineEnable() {
    OnEnable();
    // Checked after OnEnable, which may itself have changed liveness. The two flags keep a
    // behaviour enabled again from being queued twice.
    if (!started_ && !startQueued_ && IsLive()) {
        startQueued_ = true;
        GetWorld().pendingStart_.push_back(this);
    }
}

void Behaviour::EngineDisable() {
    OnDisable();
}
void Behaviour::EngineDestroy() {
    OnDestroy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (!routine) return {};
    // Tests the object, not the enabled flag, so a disabled behaviour on an active object can
    // still start routines.
    if (!GetGameObject().ActiveInHierarchy() || IsDestroyPending()) {
        Log::Warning("Routine couldn't be started because the game object '" + Name() + "' is inactive");
        return {};
    }
    return GetWorld().Routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    if (handle) GetWorld().Routines().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    if (routineCount_ > 0) GetWorld().Routines().StopAllOwnedBy(*this);
}

}  // namespace engine
