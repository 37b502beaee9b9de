#pragma once
// Keeps its navigation agent walking toward a target, every frame.
#include "engine/nav/NavMeshAgent.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/Transform.h"

class SampleNavMesh : public engine::Behaviour {
    PARK_COMPONENT(SampleNavMesh, engine::Behaviour)

public:
    engine::Ref<engine::Transform> Target;
    static void RegisterFields(engine::TypeBuilder<SampleNavMesh>& t);
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::NavMeshAgent> Agent;
};
