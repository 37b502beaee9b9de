#pragma once
// Holds the game's one pool: the money pool used by cash piles and chests.
#include "core/MonoSingleton.h"
#include "core/PoolingSystem.h"

class PoolManager : public MonoSingleton<PoolManager> {
    PARK_COMPONENT(PoolManager, MonoSingleton<PoolManager>)

public:
    engine::Ref<PoolingSystem> poolMoney;
    static void RegisterFields(engine::TypeBuilder<PoolManager>& t);
};
