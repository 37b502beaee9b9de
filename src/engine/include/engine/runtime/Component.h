#pragma once
// Components live on game objects; behaviours are components with an enabled
// flag and the lifecycle calls the frame loop makes. See World.h for the
// order of one frame.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/runtime/ComponentType.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/Routine.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;

class Component : public Object {
public:
    virtual const ComponentType& Type() const = 0;
    static const ComponentType& StaticType();

    GameObject& GetGameObject() const { return *gameObject_; }
    Transform& GetTransform() const;
    World& GetWorld() const;
    const std::string& Name() const;
    const std::string& Tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Components with an enabled flag (behaviours, colliders, renderers).
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool IsLive() const { return live_; }
    bool IsAwake() const { return awake_; }

protected:
    // Engine-level lifecycle, called by the world. Behaviours turn these into
    // Awake / OnEnable / OnDisable / OnDestroy; colliders and agents register
    // with their systems here.
    virtual void EngineAwake() {}
    virtual void EngineEnable() {}
    virtual void EngineDisable() {}
    virtual void EngineDestroy() {}
    // After Instantiate copied the fields (before Awake).
    virtual void EngineAfterCopy() {}

private:
    friend class World;
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool live_ = false;
    bool awake_ = false;
    bool destroyed_ = false;
};

class Behaviour : public Component {
public:
    static const ComponentType& StaticType();
    // Lifecycle calls; override what the behaviour needs.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    // Immediate-mode overlay drawing (frame-time text and the like).
    virtual void OnGUI() {}
    virtual void OnApplicationQuit() {}
    // The program went to the background (true: a window lost its focus, a
    // phone app was left) or came back (false). Frames stand still between
    // the two.
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Starts a timed sequence owned by this behaviour. It keeps running while
    // the behaviour is disabled, and is dropped when the object is deactivated
    // or destroyed. Refused (empty handle) on an inactive object.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    bool IsStarted() const { return started_; }

protected:
    void EngineAwake() override;
    void EngineEnable() override;
    void EngineDisable() override;
    void EngineDestroy() override;

private:
    friend class World;
    friend class RoutineScheduler;
    bool started_ = false;
    bool startQueued_ = false;
    uint32_t routineCount_ = 0;
    static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
    uint32_t listSlots_[4] = {kNoSlot, kNoSlot, kNoSlot, kNoSlot};
};

// ---- registration ----------------------------------------------------------

namespace detail {
template <class T>
concept HasRegisterFields = requires(TypeBuilder<T>& b) {
    T::RegisterFields(b);
};
template <class T>
uint32_t HooksOf() {
    uint32_t h = 0;
    if constexpr (std::is_base_of_v<Behaviour, T>) {
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>)
            h |= kHookFixedUpdate;
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) h |= kHookUpdate;
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) h |= kHookLateUpdate;
        if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Behaviour::*)()>) h |= kHookOnGui;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Behaviour::*)(Collider&)>)
            h |= kHookTriggers;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), void (Behaviour::*)(Collider&)>)
            h |= kHookTriggers;
        if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), void (Behaviour::*)(Collider&)>)
            h |= kHookTriggers;
    }
    return h;
}
}  // namespace detail

template <class T>
const ComponentType& MakeComponentType(const char* name) {
    auto* type = new ComponentType();  // registered types live for the program
    type->name = name;
    type->base = &T::BaseType::StaticType();
    if constexpr (!std::is_abstract_v<T>) {
        type->create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    }
    type->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
    type->hooks = detail::HooksOf<T>();
    if constexpr (detail::HasRegisterFields<T>) {
        TypeBuilder<T> b(*type);
        T::RegisterFields(b);
    }
    detail::RegisterComponentType(type);
    return *type;
}

}  // namespace engine
