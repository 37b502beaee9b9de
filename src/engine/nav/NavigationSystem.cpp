#include "nav/NavigationSystem.h"

#include <algorithm>

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Transform.h"

namespace engine {

namespace {
// Below this horizontal speed (units per second) the heading is kept.
constexpr float kTurnMinSpeed = 0.1f;
// The most agents a crowd holds (its ids are 16-bit).
constexpr int kMaxCrowdCapacity = 65535;
// A moving obstacle that jumps further than this in one step (world units)
// was placed, not moved: it is seen standing.
constexpr float kMoverJump = 2.0f;
// A moving obstacle that has not moved for this long (seconds, a few physics
// steps) stands.
constexpr float kMoverStands = 0.05f;
constexpr float kMoverStill = 1e-4f;  // world units
}  // namespace

NavigationSystem::NavigationSystem(NavCrowdSettings crowdSettings) : crowdSettings_(crowdSettings) {}

NavigationSystem::~NavigationSystem() {
    // Objects go before systems, so no agent should be left; if one is, it
    // must not call back into a dead system.
    for (NavMeshAgent* a : agents_) {
        a->system_ = nullptr;
        a->crowdId_ = kNoNavAgent;
        a->systemIndex_ = -1;
    }
}

Status NavigationSystem::BakeScene(World& world, const NavBuildSettings& settings) {
    return Bake(world, settings, false);
}

Status NavigationSystem::Bake(World& world, const NavBuildSettings& settings, bool mayRecut) {
    NavGeometry geometry;
    for (NavMeshSurface* s : world.FindObjectsOfType<NavMeshSurface>())
        if (s->IsEnabled()) s->AppendTo(geometry);
    if (geometry.indices.empty()) {
        return Status::Fail("navigation bake: the scene has no active NavMeshSurface");
    }
    for (NavMeshObstacle* o : world.FindObjectsOfType<NavMeshObstacle>())
        if (o->IsEnabled()) o->AppendTo(geometry);
    // The same ground with an obstacle more or less: only the tiles round
    // it are cut again, under the walking crowd.
    if (mayRecut && mesh_ && crowd_ && mesh_->Recut(geometry)) {
        crowd_->MeshChanged();
    } else if (Status built = Build(geometry, settings); !built) {
        return built;
    }
    sceneSettings_ = settings;
    sceneBaked_ = true;
    sceneDirty_ = false;
    ++sceneBakes_;
    return {};
}

Status NavigationSystem::Build(const NavGeometry& geometry, const NavBuildSettings& settings) {
    auto result = NavMesh::Build(geometry, settings);
    if (!result.Ok()) return Status::Fail(result.Error());
    SetMesh(std::move(result).Value());
    return {};
}

void NavigationSystem::SetMesh(std::unique_ptr<NavMesh> mesh) {
    // Agents that were on their way keep their errand on the new mesh.
    std::vector<char> wasWalking(agents_.size(), 0);
    for (size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* a = agents_[i];
        if (a->crowdId_ != kNoNavAgent)
            wasWalking[i] =
                static_cast<char>(crowd_->PathPending(a->crowdId_) || crowd_->HasPath(a->crowdId_));
        a->crowdId_ = kNoNavAgent;
    }
    for (Mover& m : movers_) m.crowdId = kNoNavAgent;
    crowd_.reset();  // before the mesh it walks on
    mesh_ = std::move(mesh);
    byCrowdId_.clear();
    unplacedCount_ = static_cast<int>(agents_.size());
    if (!mesh_) return;
    crowd_ = std::make_unique<NavCrowd>(*mesh_, crowdSettings_);
    byCrowdId_.assign(static_cast<size_t>(crowd_->Capacity()), nullptr);
    for (size_t i = 0; i < agents_.size(); ++i) {
        NavMeshAgent* a = agents_[i];
        const Vector3 destination = a->destination_;
        Place(*a);
        if (wasWalking[i] && a->crowdId_ != kNoNavAgent) a->SetDestination(destination);
    }
}

bool NavigationSystem::SamplePosition(Vector3 point, float maxDistance, Vector3* out) const {
    return mesh_ && mesh_->SamplePosition(point, maxDistance, out);
}

void NavigationSystem::Register(NavMeshAgent& agent) {
    if (agent.systemIndex_ >= 0) return;
    agent.systemIndex_ = static_cast<int>(agents_.size());
    agents_.push_back(&agent);
    agent.destination_ = agent.GetTransform().Position();
    ++unplacedCount_;
    Place(agent);
}

void NavigationSystem::Unregister(NavMeshAgent& agent) {
    if (agent.systemIndex_ < 0) return;
    Unplace(agent);
    --unplacedCount_;
    const size_t i = static_cast<size_t>(agent.systemIndex_);
    agents_[i] = agents_.back();
    agents_[i]->systemIndex_ = static_cast<int>(i);
    agents_.pop_back();
    agent.systemIndex_ = -1;
}

// Puts an unplaced agent into the crowd where its object stands.
void NavigationSystem::Place(NavMeshAgent& agent) {
    if (agent.crowdId_ != kNoNavAgent || !crowd_) return;
    const NavAgentParams params = agent.CurrentParams();
    if (crowd_->ActiveCount() >= crowd_->Capacity() && crowd_->Capacity() < kMaxCrowdCapacity) {
        // Full: a crowd twice the size, with everyone placed again (this
        // agent among them).
        crowdSettings_.maxAgents = std::min(kMaxCrowdCapacity, crowd_->Capacity() * 2);
        SetMesh(std::move(mesh_));
        return;
    }
    const NavAgentId id = crowd_->AddAgent(agent.GetTransform().Position(), params);
    if (id == kNoNavAgent) return;  // off the mesh (or the crowd at its limit): tried again each step
    agent.crowdId_ = id;
    agent.applied_ = params;
    byCrowdId_[static_cast<size_t>(id.Value())] = &agent;
    --unplacedCount_;
    if (agent.stopped_) crowd_->SetStopped(id, true);
    agent.destination_ = crowd_->Position(id);
    if (agent.updatePosition) agent.GetTransform().SetPosition(agent.destination_);
}

// Takes a placed agent out of the crowd (it stays registered).
void NavigationSystem::Unplace(NavMeshAgent& agent) {
    if (agent.crowdId_ == kNoNavAgent) return;
    crowd_->RemoveAgent(agent.crowdId_);
    byCrowdId_[static_cast<size_t>(agent.crowdId_.Value())] = nullptr;
    agent.crowdId_ = kNoNavAgent;
    ++unplacedCount_;
}

void NavigationSystem::AddMover(NavMeshObstacle& obstacle) {
    for (const Mover& m : movers_)
        if (m.obstacle == &obstacle) return;
    const Vector3 at = obstacle.WorldCenter();
    movers_.push_back({&obstacle, kNoNavAgent, at, Vector3{}, at, 0.0f});
}

void NavigationSystem::RemoveMover(NavMeshObstacle& obstacle) {
    for (size_t i = 0; i < movers_.size(); ++i) {
        if (movers_[i].obstacle != &obstacle) continue;
        if (movers_[i].crowdId != kNoNavAgent && crowd_) crowd_->RemoveAgent(movers_[i].crowdId);
        movers_[i] = movers_.back();
        movers_.pop_back();
        return;
    }
}

void NavigationSystem::StepMover(Mover& m, float deltaTime) {
    const Vector3 at = m.obstacle->WorldCenter();
    if (m.crowdId == kNoNavAgent) {
        m.crowdId = crowd_->AddCarriedAgent(at, m.obstacle->WorldRadius(), m.obstacle->WorldHeight());
        m.last = m.movedFrom = at;
        m.velocity = Vector3{};
        m.sinceMoved = 0.0f;
        if (m.crowdId == kNoNavAgent) return;  // off the mesh, or the crowd full: tried again next step
    }
    m.sinceMoved += deltaTime;
    if (Vector3::Distance(at, m.last) > kMoverJump) {
        m.velocity = Vector3{};
        m.movedFrom = at;
        m.sinceMoved = 0.0f;
    } else if (Vector3::Distance(at, m.movedFrom) > kMoverStill && m.sinceMoved > 0.0f) {
        m.velocity = (at - m.movedFrom) / m.sinceMoved;
        m.velocity.y = 0.0f;
        m.movedFrom = at;
        m.sinceMoved = 0.0f;
    } else if (m.sinceMoved > kMoverStands) {
        m.velocity = Vector3{};
    }
    crowd_->Carry(m.crowdId, at, m.velocity);
    m.last = at;
}

void NavigationSystem::SyncParams(NavMeshAgent& agent) {
    const NavAgentParams params = agent.CurrentParams();
    if (params == agent.applied_) return;
    crowd_->SetParams(agent.crowdId_, params);
    agent.applied_ = params;
}

void NavigationSystem::OnNavigation(World& world, float deltaTime) {
    if (sceneDirty_) {
        if (Status baked = Bake(world, sceneSettings_, true); !baked) {
            // The old mesh stays in use; asked again only by the next change.
            sceneDirty_ = false;
            Log::Warning(baked.Error());
        }
    }
    if (!crowd_) return;
    if (unplacedCount_ > 0)
        for (NavMeshAgent* a : agents_) Place(*a);
    // Field writes made since the last step.
    for (NavMeshAgent* a : agents_)
        if (a->crowdId_ != kNoNavAgent) SyncParams(*a);
    for (Mover& m : movers_) StepMover(m, deltaTime);
    crowd_->Update(deltaTime);
    if (!(deltaTime > 0.0f)) return;

    const auto ids = crowd_->ActiveIds();
    const auto positions = crowd_->ActivePositions();
    const auto velocities = crowd_->ActiveVelocities();
    for (size_t i = 0; i < ids.size(); ++i) {
        NavMeshAgent* a = byCrowdId_[static_cast<size_t>(ids[i].Value())];
        if (!a) continue;
        Transform& t = a->GetTransform();
        if (a->updatePosition) t.SetPosition(positions[i]);
        if (!a->updateRotation) continue;
        const Vector3 flat{velocities[i].x, 0.0f, velocities[i].z};
        if (flat.SqrMagnitude() < kTurnMinSpeed * kTurnMinSpeed) continue;
        t.SetRotation(Quaternion::RotateTowards(t.Rotation(), Quaternion::LookRotation(flat),
                                                a->angularSpeed * deltaTime));
    }
}

}  // namespace engine
