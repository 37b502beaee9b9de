#pragma once
// The scene and its frame loop. One frame, in this fixed order:
//   1. Input: systems poll the window or the input script.
//   2. Fixed steps: while the accumulator holds a fixed step (0.02 s by
//      default): FixedUpdate on every live behaviour, then each system's
//      fixed step (physics, then trigger dispatch).
//   3. Start for behaviours that became live since the last frame, then
//      Update on every live behaviour, in creation order.
//   4. Routines and deferred actions that are due, resumed once each, in the
//      order they became due.
//   5. Tweens advance (scaled and unscaled clocks).
//   6. Navigation crowd step; agents' transforms follow their agents.
//   7. Animation parameters are evaluated.
//   8. LateUpdate.
//   9. Draw (windowed only) and the overlay pass; routines waiting for the
//      end of the frame resume.
//  10. Objects destroyed during the frame are removed.
// Systems (physics, tweens, navigation, drawing) plug into the phases
// through WorldSystem; game code never sees which backends run.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Routine.h"
#include "engine/runtime/Time.h"
#include "engine/runtime/Transform.h"

namespace engine {

class World;

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    virtual void OnInput(World&) {}
    virtual void OnFixedStep(World&, float /*fixedDeltaTime*/) {}
    virtual void OnTweens(World&) {}
    virtual void OnNavigation(World&, float /*deltaTime*/) {}
    virtual void OnAnimation(World&, float /*deltaTime*/) {}
    virtual void OnDraw(World&) {}
    virtual void OnEndOfFrame(World&) {}
    // Sort key within a phase (lower first).
    virtual int Order() const { return 0; }
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(World& world) : world_(world) {}
    ~RoutineScheduler();
    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAllOwnedBy(Behaviour& owner);
    // Phase 4: time, frame and predicate waits that are due.
    void ResumeDue();
    // Phase 9: end-of-frame waits.
    void ResumeEndOfFrame();
    size_t ActiveCount() const;

private:
    struct Entry {
        Routine::Handle handle;
        Behaviour* owner = nullptr;
        uint64_t id = 0;
        uint64_t seq = 0;  // order of becoming due among equal due times
        WaitKind kind = WaitKind::None;
        double due = 0.0;
        int64_t waitFrame = 0;  // frame in which the wait began
        bool stopped = false;
        bool running = false;
    };
    void Resume(size_t index);
    void Retire(size_t index);
    void Compact();
    World& world_;
    std::vector<Entry> entries_;
    std::vector<std::pair<double, size_t>> due_;
    uint64_t nextId_ = 1;
    uint64_t nextSeq_ = 1;
    bool dirty_ = false;
    int resumeDepth_ = 0;
};

struct WorldConfig {
    // Headless frames are a fixed simulated step unless told otherwise.
    float frameTime = 1.0f / 60.0f;
};

class World {
public:
    explicit World(WorldConfig config = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    // Objects and systems hold their world by reference: a world stays where
    // it was made.
    World(World&&) = delete;
    World& operator=(World&&) = delete;

    // The world game code runs in (the last one made and not yet destroyed).
    static World* Current();

    // ---- objects -------------------------------------------------------
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    // An object kept out of the scene as a template (never awake, never found).
    GameObject& CreateTemplate(std::string name);
    // Deferred: takes effect at the end of the frame.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    // At once (the singleton replacing a second instance uses this).
    void DestroyImmediate(Component& component);
    // Copies a subtree with all component fields; references into the copied
    // subtree point at the copy, references outside stay as they are.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                            Transform* parent = nullptr);

    // Root objects of the scene in creation order.
    const std::vector<GameObject*>& Roots() const { return roots_; }
    // Every scene object (not templates) in creation order. Objects made
    // during the walk are visited too.
    template <class F>
    void ForEachObject(F&& fn) const {
        for (size_t i = 0; i < objects_.size(); ++i) {
            GameObject* go = objects_[i];
            if (go && !go->IsTemplate()) fn(*go);
        }
    }
    // Objects made since the world began (templates included).
    uint64_t ObjectsMade() const { return objectsMade_; }
    // Every scene object made after ObjectsMade() read `made`, in creation
    // order, for callers that look at new objects only (an older one may be
    // visited too where objects were removed since).
    template <class F>
    void ForEachObjectMadeSince(uint64_t made, F&& fn) const {
        const uint64_t fresh = objectsMade_ - made;
        const size_t from = fresh >= objects_.size() ? 0 : objects_.size() - static_cast<size_t>(fresh);
        for (size_t i = from; i < objects_.size(); ++i) {
            GameObject* go = objects_[i];
            if (go && !go->IsTemplate()) fn(*go);
        }
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* go : objects_) {
            if (!go || go->IsTemplate() || go->IsDestroyPending()) continue;
            if (!includeInactive && !go->ActiveInHierarchy()) continue;
            if (T* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        FindObjectsOfType(out, includeInactive);
        return out;
    }
    // The same into `out` (emptied first), for callers that ask often and
    // keep the storage from one call to the next.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (GameObject* go : objects_) {
            if (!go || go->IsTemplate() || go->IsDestroyPending()) continue;
            if (!includeInactive && !go->ActiveInHierarchy()) continue;
            go->GetComponents<T>(out);
        }
    }
    // Active object by path "/Park/Ferris/Gate" or by plain name.
    GameObject* Find(std::string_view nameOrPath) const;
    // Scene object by path, active or not.
    GameObject* FindByPath(std::string_view path) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    size_t ObjectCount() const;

    // Construction batches: components added inside one get their Awake and
    // OnEnable only when the outermost batch ends (scene loads, Instantiate).
    void BeginConstruction() { ++constructionDepth_; }
    void EndConstruction();

    // ---- the frame -----------------------------------------------------
    void Step();                 // one frame of config frame time
    void Step(float frameTime);  // one frame of the given real duration
    void RunFrames(int64_t frames);
    void RunSeconds(double seconds);  // scaled-independent: counts frames of frame time
    void Quit();
    bool QuitRequested() const { return quitRequested_; }
    // Tells every live behaviour that the program goes to the background
    // (true) or returns to the foreground (false); repeated calls with the
    // same value do nothing. Called between frames.
    void ApplicationPause(bool paused);
    bool ApplicationPaused() const { return applicationPaused_; }

    Time& GetTime() { return time_; }
    const Time& GetTime() const { return time_; }
    EngineSettings& Settings() { return settings_; }
    RoutineScheduler& Routines() { return routines_; }
    float FrameTime() const { return config_.frameTime; }
    // How far the clock has run past the last fixed step, as a fraction of
    // the fixed step (0..1): what drawing blends physics poses by.
    float FixedStepFraction() const;
    void SetFrameTime(float frameTime) { config_.frameTime = frameTime; }

    // ---- systems -------------------------------------------------------
    // Found by a slot number each system type takes on first use, so the
    // systems game code asks for every frame cost one indexed read.
    template <class T>
    T* GetSystem() const {
        const size_t slot = SystemSlot<T>();
        return slot < systemBySlot_.size() ? static_cast<T*>(systemBySlot_[slot]) : nullptr;
    }
    template <class T, class... Args>
    T& GetOrAddSystem(Args&&... args) {
        if (T* s = GetSystem<T>()) return *s;
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        AddSystem(SystemSlot<T>(), std::move(s));
        return ref;
    }

    // Behaviour lists for systems that dispatch to behaviours (triggers).
    // Called by GameObject and Component; not for game code.
    void OnComponentAttached(Component& c);
    void RefreshLiveness(Component& c);
    void RefreshSubtree(GameObject& root);

private:
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    friend class Transform;
    static size_t NextSystemSlot();
    template <class T>
    static size_t SystemSlot() {
        static const size_t slot = NextSystemSlot();
        return slot;
    }
    void AddSystem(size_t slot, std::unique_ptr<WorldSystem> system);
    void RunFixedSteps();
    void RunStarts();
    void ProcessDestroyed();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& c);
    void CompactLists();
    GameObject& CloneRecursive(const GameObject& src, Transform* parent,
                               std::unordered_map<const Object*, Object*>& map,
                               std::vector<std::pair<Component*, const Component*>>& pairs);

    WorldConfig config_;
    Time time_;
    EngineSettings settings_;
    RoutineScheduler routines_;
    double fixedAccumulator_ = 0.0;
    bool quitRequested_ = false;
    bool applicationPaused_ = false;
    int constructionDepth_ = 0;

    std::vector<GameObject*> objects_;  // owning list is ownedObjects_; this is creation order
    uint64_t objectsMade_ = 0;
    std::vector<std::unique_ptr<GameObject>> ownedObjects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> pendingActivation_;
    // Objects still to visit while activation spreads down a hierarchy; a
    // callback that activates another hierarchy works on top of it.
    std::vector<GameObject*> refreshStack_;
    std::vector<Behaviour*> pendingStart_;
    std::vector<GameObject*> destroyObjects_;
    std::vector<Component*> destroyComponents_;
    // Behaviours by the hooks they override, in creation order; each
    // behaviour knows its slot in each list, so removal is constant time.
    enum HookList { kFixedList = 0, kUpdateList, kLateList, kGuiList, kHookListCount };
    std::vector<Behaviour*> hookLists_[kHookListCount];
    void RemoveFromLists(Behaviour& b);
    bool listsDirty_ = false;

    std::vector<std::unique_ptr<WorldSystem>> systems_;
    std::vector<WorldSystem*> systemOrder_;
    std::vector<WorldSystem*> systemBySlot_;  // by SystemSlot; empty where none was added
};

}  // namespace engine
