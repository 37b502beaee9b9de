/*
 * Registers the pool manager component and its one field, poolMoney.
 */
#include "core/PoolManager.h"

PARK_REGISTER_COMPONENT(PoolManager);

void PoolManager::RegisterFields(engine::TypeBuilder<PoolManager>& t) {
    PARK_FIELD(t, poolMoney);
}
