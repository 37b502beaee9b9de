/*
 * Start caches the agent, and Update sends it the target's current position, so a moving target is
 * followed; without either one it does nothing.
 */
#include "scene/SampleNavMesh.h"

#include "engine/runtime/GameObject.h"

PARK_REGISTER_COMPONENT(SampleNavMesh);

void SampleNavMesh::RegisterFields(engine::TypeBuilder<SampleNavMesh>& t) {
    PARK_FIELD(t, Target);
}

void SampleNavMesh::Start() {
    Agent = GetComponent<engine::NavMeshAgent>();
}

void SampleNavMesh::Update() {
    if (Agent && Target) Agent->SetDestination(Target->Position());
}
