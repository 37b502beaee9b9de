/*
 * Owns a game object's components, the transform among them from construction on, and works out
 * whether the object is active in its hierarchy. Changes of activity and newly attached components
 * are reported to the world, which acts on them.
 */
#include "engine/runtime/GameObject.h"

#include "engine/runtime/World.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    // Attached by hand, so OnComponentAttached is not called for the transform, and it is always
    // the first component.
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->RefreshSubtree(*this);
}

std::string GameObject::Path() const {
    std::string path;
    // Walks up to the root, putting each name in front: "/Car" becomes "/Park/Car".
    for (const Transform* t = transform_; t; t = t->Parent())
        path.insert(0, t->GetGameObject().Name()).insert(0, "/");
    return path;
}

Component* GameObject::AddComponent(const ComponentType& type) {
    if (!type.create) return nullptr;
    auto c = type.create();
    Component* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
}

Component* GameObject::GetComponent(const ComponentType& type) const {
    // Returns the first match in order of attachment, skipping components already marked
    // destroyed.
    for (const auto& c : components_)
        if (!c->destroyed_ && c->Type().IsA(type)) return c.get();
    return nullptr;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    // Taken before the move, which leaves c empty.
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->OnComponentAttached(ref);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    // A template counts as inactive, and so does everything below it.
    activeInHierarchy_ = parentActive && activeSelf_ && !isTemplate_;
    for (Transform* child : transform_->Children())
        child->GetGameObject().UpdateActiveInHierarchy(activeInHierarchy_);
}

}  // namespace engine
