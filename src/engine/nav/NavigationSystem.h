#pragma once
// The navigation of one world: its mesh, the crowd walking it, and the
// NavMeshAgent components riding the crowd. Stepped in the navigation phase
// of the frame (after tweens, before animation and LateUpdate): queued paths
// are planned, the crowd moves by the scaled frame time, then every agent's
// transform is set to its agent's position and, with updateRotation, turned
// towards its velocity at the agent's angular speed.
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Result.h"
#include "engine/runtime/World.h"
#include "nav/NavBuildSettings.h"
#include "nav/NavCrowd.h"
#include "nav/NavGeometry.h"
#include "nav/NavMesh.h"

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;

class NavigationSystem final : public WorldSystem {
public:
    // The crowd starts with room for this many agents and doubles when an
    // agent finds it full (everyone is then placed again on a new crowd, as
    // after a re-bake). A crowd steps every slot of its capacity each frame,
    // so it starts near what a park holds.
    static constexpr int kInitialCrowdCapacity = 256;
    static NavCrowdSettings DefaultCrowdSettings() {
        NavCrowdSettings settings;
        settings.maxAgents = kInitialCrowdCapacity;
        return settings;
    }
    explicit NavigationSystem(NavCrowdSettings crowdSettings = DefaultCrowdSettings());
    ~NavigationSystem() override;
    // The world's navigation, created on first use.
    static NavigationSystem& Of(World& world) { return world.GetOrAddSystem<NavigationSystem>(); }

    // Builds the mesh from every enabled NavMeshSurface and carving
    // NavMeshObstacle of the scene (active objects) and puts it in use. On
    // failure the old mesh stays and the status says why. Once a scene bake has
    // succeeded, a surface or carving obstacle switched on or off has the
    // scene baked again with the same settings at the next navigation step
    // (a gate that opens, ground that is added), at most once per step.
    // When only obstacles changed, that bake re-cuts the tiles they touch in
    // the mesh in use (NavMesh::Recut) and the crowd walks on; otherwise a
    // new mesh is put in use (SetMesh).
    Status BakeScene(World& world, const NavBuildSettings& settings = {});
    // Called by surfaces and carving obstacles as they go live or stop.
    void SceneChanged() { sceneDirty_ = sceneBaked_; }
    // Scene bakes done so far, the first one included.
    int SceneBakeCount() const { return sceneBakes_; }
    // Builds a mesh from the given geometry and puts it in use; on failure
    // the old mesh stays.
    Status Build(const NavGeometry& geometry, const NavBuildSettings& settings = {});
    // Puts a mesh in use (a re-bake after the park grows): a new crowd is
    // made, every enabled agent is placed on the new mesh where its object
    // stands, and those that were walking ask again for their destination.
    void SetMesh(std::unique_ptr<NavMesh> mesh);

    const NavMesh* Mesh() const { return mesh_.get(); }
    NavCrowd* Crowd() { return crowd_.get(); }
    const NavCrowd* Crowd() const { return crowd_.get(); }
    // Nearest mesh point within maxDistance; false without a mesh.
    bool SamplePosition(Vector3 point, float maxDistance, Vector3* out) const;

    void OnNavigation(World& world, float deltaTime) override;

    // Moving obstacles (NavMeshObstacle without carving): the crowd steers
    // round them. Called by the obstacles as they go live or stop.
    void AddMover(NavMeshObstacle& obstacle);
    void RemoveMover(NavMeshObstacle& obstacle);

private:
    friend class NavMeshAgent;
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    void Place(NavMeshAgent& agent);
    void Unplace(NavMeshAgent& agent);
    void SyncParams(NavMeshAgent& agent);

    NavCrowdSettings crowdSettings_;
    NavBuildSettings sceneSettings_;  // of the last scene bake
    bool sceneBaked_ = false;
    bool sceneDirty_ = false;
    int sceneBakes_ = 0;
    std::unique_ptr<NavMesh> mesh_;
    std::unique_ptr<NavCrowd> crowd_;
    std::vector<NavMeshAgent*> agents_;     // enabled agents, in the crowd or waiting for a mesh
    std::vector<NavMeshAgent*> byCrowdId_;  // crowd id -> agent
    int unplacedCount_ = 0;                 // enabled agents not on the mesh yet
    struct Mover {
        NavMeshObstacle* obstacle;
        NavAgentId crowdId = kNoNavAgent;  // its carried agent, none until placed on this crowd
        Vector3 last;                      // where it stood at the last step
        // Its velocity, from its last move over the time since the move
        // before: a body moved by the physics steps moves in some frames and
        // not in others.
        Vector3 velocity;
        Vector3 movedFrom;        // where its last move left it
        float sinceMoved = 0.0f;  // seconds since that move
    };
    std::vector<Mover> movers_;
    void StepMover(Mover& mover, float deltaTime);
    // A scene bake; mayRecut: re-cut the mesh in use where it can.
    Status Bake(World& world, const NavBuildSettings& settings, bool mayRecut);
};

}  // namespace engine
