#pragma once
// Places two scene objects at creation: the road relative to its parent and
// the finish section in the world.
#include "engine/runtime/Component.h"
#include "engine/runtime/Transform.h"

class LevelSpec : public engine::Behaviour {
    PARK_COMPONENT(LevelSpec, engine::Behaviour)

public:
    engine::Ref<engine::Transform> road;
    engine::Vector3 roadStartFrom;
    engine::Ref<engine::Transform> finishSection;
    engine::Vector3 finishSectionPosition;
    static void RegisterFields(engine::TypeBuilder<LevelSpec>& t);
    void Awake() override;
};
