#pragma once
// Keeps a fixed world orientation whatever the parent does (cabins of a
// turning wheel stay upright). Applied after every per-frame update.
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

class StaticWorldEuler : public engine::Behaviour {
    PARK_COMPONENT(StaticWorldEuler, engine::Behaviour)

public:
    engine::Vector3 globalZeroEular;
    static void RegisterFields(engine::TypeBuilder<StaticWorldEuler>& t);
    void LateUpdate() override;
};
