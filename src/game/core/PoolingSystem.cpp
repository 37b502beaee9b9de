/*
 * Lends out copies of poolObj and takes them back on a stack of inactive objects, instantiating
 * only when no live one is left.
 */
#include "core/PoolingSystem.h"

#include "engine/runtime/World.h"

PARK_REGISTER_COMPONENT(PoolingSystem);

void PoolingSystem::RegisterFields(engine::TypeBuilder<PoolingSystem>& t) {
    PARK_FIELD(t, poolObj).Required();
}

engine::GameObject* PoolingSystem::GetObject() {
    engine::GameObject* obj = nullptr;
    while (!pool.empty() && !obj) {
        obj = pool.back().Get();  // a pooled object destroyed elsewhere is skipped
        pool.pop_back();
    }
    if (!obj) {
        // With no template either, the caller gets null.
        if (!poolObj) return nullptr;
        obj = &GetWorld().Instantiate(*poolObj);
    }
    // Done on every loan, as a borrower may have reparented it.
    obj->GetTransform().SetParent(&GetTransform());
    obj->SetActive(true);
    return obj;
}

void PoolingSystem::ReturnToPool(engine::GameObject& b) {
    b.SetActive(false);
    pool.emplace_back(&b);
}
