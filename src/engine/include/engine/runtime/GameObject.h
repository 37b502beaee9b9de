#pragma once
// A named object in the scene: a tag, its own active flag, a Transform and
// components. Active in the hierarchy = its own flag and every parent's.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Object.h"
#include "engine/runtime/Transform.h"

namespace engine {

class World;

namespace detail {
// A component class that declares its own registered type: its components
// are found by the type chain, without a dynamic_cast (the frame's hot
// look-ups). Other classes (interfaces, a subclass without its own
// registration) are found by dynamic_cast.
template <class T>
concept OwnRegisteredType = requires {
    typename T::SelfType;
}
&&std::is_same_v<typename T::SelfType, T>;

template <class T>
T* AsComponent(Component* c) {
    using Plain = std::remove_cv_t<T>;
    if constexpr (OwnRegisteredType<Plain>)
        return c->Type().IsA(Plain::StaticType()) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
}  // namespace detail

class GameObject final : public Object {
public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& GetTransform() const { return *transform_; }
    World& GetWorld() const { return *world_; }
    // Templates are kept out of the scene: never awake, never found.
    bool IsTemplate() const { return isTemplate_; }
    // The survive-scene-load marker.
    void DontDestroyOnLoad() { dontDestroyOnLoad_ = true; }
    bool SurvivesSceneLoad() const { return dontDestroyOnLoad_; }
    // "/Park/Ferris/Gate"
    std::string Path() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        AttachComponent(std::move(c));
        return ref;
    }
    // Adds a component of a registered type by its type description.
    Component* AddComponent(const ComponentType& type);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = detail::AsComponent<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = detail::AsComponent<T>(c.get())) out.push_back(t);
    }
    Component* GetComponent(const ComponentType& type) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    size_t ComponentCount() const { return components_.size(); }
    Component& ComponentAt(size_t i) const { return *components_[i]; }

private:
    friend class World;
    friend class Transform;
    void AttachComponent(std::unique_ptr<Component> c);
    void UpdateActiveInHierarchy(bool parentActive);

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool dontDestroyOnLoad_ = false;
    bool everActive_ = false;
    size_t objectSlot_ = 0;  // index in the world's object lists
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->Children())
        if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* child : transform_->Children())
        child->GetGameObject().GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->Parent())
        if (T* c = t->GetGameObject().GetComponent<T>()) return c;
    return nullptr;
}

// Component conveniences (defined here, where GameObject is complete).
inline Transform& Component::GetTransform() const {
    return gameObject_->GetTransform();
}
inline World& Component::GetWorld() const {
    return gameObject_->GetWorld();
}
inline const std::string& Component::Name() const {
    return gameObject_->Name();
}
inline const std::string& Component::Tag() const {
    return gameObject_->Tag();
}
inline bool Component::CompareTag(std::string_view tag) const {
    return gameObject_->CompareTag(tag);
}
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    gameObject_->GetComponentsInChildren<T>(out, includeInactive);
    return out;
}

}  // namespace engine
