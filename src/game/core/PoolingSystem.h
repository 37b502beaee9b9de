#pragma once
// Recycles copies of one template (the banknote): hands out inactive copies
// or makes new ones, and takes them back. No size limit, nothing made in
// advance, nothing ever destroyed.
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"

class PoolingSystem : public engine::Behaviour {
    PARK_COMPONENT(PoolingSystem, engine::Behaviour)

public:
    engine::Ref<engine::GameObject> poolObj;
    static void RegisterFields(engine::TypeBuilder<PoolingSystem>& t);

    // An active object from the pool, parented to the pool's transform. The
    // caller sets position, rotation and scale.
    engine::GameObject* GetObject();
    // Deactivates b and keeps it for reuse (last returned is handed out first).
    void ReturnToPool(engine::GameObject& b);
    size_t PooledCount() const { return pool.size(); }

private:
    std::vector<engine::Ref<engine::GameObject>> pool;
};
