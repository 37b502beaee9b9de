/*
 * Owns the objects of a scene and runs them frame by frame. Attached components pass through
 * RefreshLiveness, which wakes, enables or disables them; Step then calls the live and started
 * behaviours through one list per hook, with the systems' phases in between. Destroy marks its
 * target and queues it, and ProcessDestroyed frees it near the end of the frame. Lists that may be
 * in the middle of a walk get null entries instead of being shortened, and CompactLists closes the
 * gaps as the last act of a frame. Instantiate holds back activation until the whole copy is in
 * place.
 */
#include "engine/runtime/World.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/runtime/Log.h"

namespace engine {
namespace {
// Every world alive, in the order made: the current one is the last. A
// world leaves the list when it is destroyed, whichever it is, so the
// current world is never one already gone. Never freed, so that a world
// outliving the program's statics still finds it.
std::vector<World*>& LiveWorlds() {
    static auto* live = new std::vector<World*>();
    return *live;
}
template <class T>
void CompactList(std::vector<T*>& list) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
}
}  // namespace

World::World(WorldConfig config) : config_(config), routines_(*this) {
    LiveWorlds().push_back(this);
}

World::~World() {
    // Tear down the scene: routines first (their frames may hold references),
    // then every object, children before parents.
    auto roots = roots_;
    // Walks the copy, because DestroyNow takes each root out of roots_.
    for (GameObject* root : roots) DestroyNow(*root);
    // Templates are not in roots_, so this is where they are freed, without an EngineDestroy call.
    // The systems go after the objects, so they still exist while components are being disabled
    // and destroyed.
    ownedObjects_.clear();
    systems_.clear();
    std::vector<World*>& live = LiveWorlds();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

World* World::Current() {
    const std::vector<World*>& live = LiveWorlds();
    return live.empty() ? nullptr : live.back();
}

// ---- objects ----------------------------------------------------------------

GameObject& World::CreateGameObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *go;
    // objects_ and ownedObjects_ run in parallel: objectSlot_ is the object's index in both.
    // DestroyNow and CompactLists depend on this, so an object must be pushed to both lists
    // together.
    ref.objectSlot_ = objects_.size();
    ownedObjects_.push_back(std::move(go));
    objects_.push_back(&ref);
    ++objectsMade_;
    if (parent) {
        ref.transform_->parent_ = parent;
        parent->children_.push_back(ref.transform_);
        // Being a template is inherited from the parent, and so is being inactive. A child added
        // below a template therefore stays asleep.
        ref.isTemplate_ = parent->GetGameObject().IsTemplate();
        ref.activeInHierarchy_ = !ref.isTemplate_ && parent->GetGameObject().ActiveInHierarchy();
    } else {
        roots_.push_back(&ref);
        ref.activeInHierarchy_ = true;
    }
    return ref;
}

// A template is listed in objects_ but not in roots_, so FindByPath does not come across it, and
// the searches over objects_ skip it by its flag. Its components are neither woken nor queued for
// activation.
GameObject& World::CreateTemplate(std::string name) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *go;
    ref.isTemplate_ = true;
    ref.activeInHierarchy_ = false;
    ref.objectSlot_ = objects_.size();
    ownedObjects_.push_back(std::move(go));
    objects_.push_back(&ref);
    ++objectsMade_;
    return ref;
}

// Entries can be null between DestroyNow and the next CompactLists, so the size of the list is not
// the count.
size_t World::ObjectCount() const {
    size_t n = 0;
    for (GameObject* go : objects_)
        if (go && !go->IsTemplate()) ++n;
    return n;
}

// The leading slash is optional, and inactive objects are found too. Roots that share a name are
// tried in turn: with two roots called A, "A/B" gives the B under the second if the first has
// none.
GameObject* World::FindByPath(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : roots_) {
        if (!root || root->IsDestroyPending() || root->Name() != rootName) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->GetTransform().Find(path.substr(slash + 1))) return &t->GetGameObject();
    }
    return nullptr;
}

// A slash anywhere makes the argument a path, and then an inactive match gives null. A plain name
// is looked up in creation order, which CompactLists preserves, so the oldest active object of
// that name wins.
GameObject* World::Find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        GameObject* go = FindByPath(nameOrPath);
        return go && go->ActiveInHierarchy() ? go : nullptr;
    }
    for (GameObject* go : objects_)
        if (go && !go->IsTemplate() && go->ActiveInHierarchy() && !go->IsDestroyPending() &&
            go->Name() == nameOrPath)
            return go;
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* go : objects_)
        if (go && !go->IsTemplate() && go->ActiveInHierarchy() && !go->IsDestroyPending() && go->Tag() == tag)
            out.push_back(go);
    return out;
}

// Marks the whole subtree at once, so that searches stop returning these objects, but queues just
// the top one: DestroyNow collects the descendants itself. A second call on a marked object does
// nothing.
void World::Destroy(GameObject& object) {
    if (object.destroyPending_) return;
    // The object and its children go at the end of the frame.
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        go->destroyPending_ = true;
        for (auto& c : go->components_) c->destroyPending_ = true;
        for (Transform* child : go->GetTransform().Children()) stack.push_back(&child->GetGameObject());
    }
    destroyObjects_.push_back(&object);
}

void World::Destroy(Component& component) {
    // An object cannot exist without its transform, so destroying the transform means destroying
    // the object. DestroyImmediate ignores such a request instead.
    if (&component == &component.GetGameObject().GetTransform()) {
        Destroy(component.GetGameObject());
        return;
    }
    if (component.destroyPending_) return;
    component.destroyPending_ = true;
    destroyComponents_.push_back(&component);
}

void World::DestroyImmediate(Component& component) {
    if (&component == &component.GetGameObject().GetTransform()) return;
    DestroyComponentNow(component);
}

// Takes the component through disable, stopped routines and destroy, in that order, and then frees
// it. A component that was not live gets no EngineDisable, and one that was not awake gets no
// EngineDestroy. The erase at the end releases the memory, so `c` must not be used after it.
void World::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    GameObject& go = c.GetGameObject();
    if (c.live_) {
        c.live_ = false;
        c.EngineDisable();
    }
    if (auto* b = dynamic_cast<Behaviour*>(&c)) b->StopAllRoutines();
    if (c.awake_) c.EngineDestroy();
    c.destroyed_ = true;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) RemoveFromLists(*b);
    auto& comps = go.components_;
    for (size_t i = 0; i < comps.size(); ++i) {
        if (comps[i].get() == &c) {
            comps.erase(comps.begin() + static_cast<long>(i));
            break;
        }
    }
}

void World::DestroyNow(GameObject& object) {
    // OnDisable for the whole subtree, then OnDestroy, then free it.
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        // A parent enters the list before its descendants. The freeing loop below walks it
        // backwards and so reaches the children first.
        subtree.push_back(go);
        for (Transform* child : go->GetTransform().Children()) stack.push_back(&child->GetGameObject());
    }
    for (GameObject* go : subtree) {
        go->destroyPending_ = true;
        for (auto& c : go->components_) {
            if (c->live_) {
                c->live_ = false;
                c->EngineDisable();
            }
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->StopAllRoutines();
        }
    }
    for (GameObject* go : subtree)
        for (auto& c : go->components_)
            if (c->awake_ && !c->destroyed_) {
                // Set before the call: DestroyComponentNow and RefreshLiveness return at once for
                // a destroyed component, so a call back from OnDestroy cannot free it or revive it
                // while this loop is on it.
                c->destroyed_ = true;
                c->EngineDestroy();
            }
    // Detach from the parent and free, children first.
    Transform& t = object.GetTransform();
    if (t.parent_) {
        auto& siblings = t.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
        t.ForgetWorldPose();
        t.parent_ = nullptr;
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &object), roots_.end());
    }
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* go = *it;
        for (auto& c : go->components_)
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) RemoveFromLists(*b);
        size_t slot = go->objectSlot_;
        // The slot is emptied and not erased, which keeps the other objects' objectSlot_ values
        // right and lets a loop over objects_ carry on by index.
        objects_[slot] = nullptr;
        ownedObjects_[slot].reset();
    }
    listsDirty_ = true;
}

void World::ProcessDestroyed() {
    // OnDestroy may destroy more; keep going until nothing is pending.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // Takes the batch out first, so that requests made by the callbacks land in a fresh queue
        // and are handled in the next round.
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        // Components go before objects, because DestroyNow frees an object's components with it
        // and the pointers here would then dangle. A component whose object is pending too is left
        // to DestroyNow.
        for (Component* c : comps)
            if (!c->GetGameObject().IsDestroyPending()) DestroyComponentNow(*c);
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (GameObject* go : objs) DestroyNow(*go);
    }
}

// listSlots_ holds the behaviour's index in each hook list, so no search is needed. The entry
// becomes null because Step or RunFixedSteps may be walking that list right now. The pending
// starts have no stored index and are searched, but just for a behaviour that is queued.
void World::RemoveFromLists(Behaviour& b) {
    for (int k = 0; k < kHookListCount; ++k) {
        uint32_t& slot = b.listSlots_[k];
        if (slot != Behaviour::kNoSlot) {
            hookLists_[k][slot] = nullptr;
            slot = Behaviour::kNoSlot;
        }
    }
    if (b.startQueued_)
        std::replace(pendingStart_.begin(), pendingStart_.end(), &b, static_cast<Behaviour*>(nullptr));
    listsDirty_ = true;
}

// Packs the lists in place, keeps their order and rewrites the stored indices: [a, null, b]
// becomes [a, b], and b's slot goes from 2 to 1. It must not run while one of these lists is being
// walked, since entries move to lower indices.
void World::CompactLists() {
    if (!listsDirty_) return;
    for (int k = 0; k < kHookListCount; ++k) {
        auto& list = hookLists_[k];
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            list[out] = list[i];
            list[out]->listSlots_[k] = static_cast<uint32_t>(out);
            ++out;
        }
        list.resize(out);
    }
    CompactList(pendingStart_);
    size_t out = 0;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]) continue;
        objects_[out] = objects_[i];
        // While no gap has been met, `out` equals `i` and the pointer is moved onto itself; a
        // unique_ptr keeps its object in that case.
        ownedObjects_[out] = std::move(ownedObjects_[i]);
        objects_[out]->objectSlot_ = out;
        ++out;
    }
    objects_.resize(out);
    ownedObjects_.resize(out);
    listsDirty_ = false;
}

// ---- lifecycle ------------------------------------------------------------

void World::OnComponentAttached(Component& c) {
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        uint32_t hooks = c.Type().hooks;
        // The position in this array is the list number, so the order must match kFixedList,
        // kUpdateList, kLateList and kGuiList.
        const uint32_t bits[kHookListCount] = {kHookFixedUpdate, kHookUpdate, kHookLateUpdate, kHookOnGui};
        for (int k = 0; k < kHookListCount; ++k) {
            if (!(hooks & bits[k])) continue;
            b->listSlots_[k] = static_cast<uint32_t>(hookLists_[k].size());
            hookLists_[k].push_back(b);
        }
    }
    // During construction the component waits in pendingActivation_ until EndConstruction. One on
    // a template is not queued at all.
    if (constructionDepth_ > 0 || c.GetGameObject().IsTemplate()) {
        if (!c.GetGameObject().IsTemplate()) pendingActivation_.push_back(&c);
        return;
    }
    RefreshLiveness(c);
}

// Brings a component's state in line with its object and its enabled flag, and may be called as
// often as wanted: without a change it calls no hook. A disabled component on an active object is
// still woken, but not enabled. awake_ and live_ are set before the matching call, so a nested
// refresh from inside a hook does not repeat it.
void World::RefreshLiveness(Component& c) {
    GameObject& go = c.GetGameObject();
    if (go.IsTemplate() || c.destroyed_) return;
    if (constructionDepth_ > 0) {
        pendingActivation_.push_back(&c);
        return;
    }
    if (go.ActiveInHierarchy() && !c.awake_) {
        c.awake_ = true;
        c.EngineAwake();
        if (c.destroyed_) return;
    }
    bool shouldLive = go.ActiveInHierarchy() && c.enabled_ && !c.destroyed_ && c.awake_;
    if (shouldLive && !c.live_) {
        c.live_ = true;
        c.EngineEnable();
    } else if (!shouldLive && c.live_) {
        c.live_ = false;
        c.EngineDisable();
    }
    // Deactivating the object drops its routines and deferred actions;
    // disabling the behaviour alone does not.
    if (!go.ActiveInHierarchy())
        if (auto* b = dynamic_cast<Behaviour*>(&c)) b->StopAllRoutines();
}

void World::RefreshSubtree(GameObject& root) {
    Transform* parent = root.GetTransform().Parent();
    // An object without a parent counts as having an active one, so its own setting alone decides.
    bool parentActive = parent ? parent->GetGameObject().ActiveInHierarchy() : true;
    if (root.IsTemplate()) return;
    root.UpdateActiveInHierarchy(parentActive);
    // Pre-order: parents' components before children's. A component's
    // OnEnable or OnDisable may activate another hierarchy: that call works
    // above `base` and leaves the stack as it found it.
    const size_t base = refreshStack_.size();
    refreshStack_.push_back(&root);
    while (refreshStack_.size() > base) {
        GameObject* go = refreshStack_.back();
        refreshStack_.pop_back();
        // By index, since a hook may attach another component and make the vector reallocate.
        for (size_t i = 0; i < go->components_.size(); ++i) RefreshLiveness(*go->components_[i]);
        const auto& children = go->GetTransform().Children();
        // Pushed in reverse, so that the first child is popped first.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            refreshStack_.push_back(&(*it)->GetGameObject());
    }
}

void World::EndConstruction() {
    // Constructions nest, and activation waits for the outermost one to end.
    if (--constructionDepth_ > 0) return;
    // Activation in the order components were made. Each entry is checked
    // again, since an earlier Awake may have changed the scene.
    size_t i = 0;
    while (i < pendingActivation_.size()) {
        // An Awake that instantiates something comes back into this function. The inner call walks
        // the whole list from the start, where components already awake are not woken again, and
        // clears it, so the outer loop then ends. The pointer is copied out first because the list
        // may grow and reallocate during the call.
        Component* c = pendingActivation_[i++];
        RefreshLiveness(*c);
    }
    pendingActivation_.clear();
}

// ---- Instantiate ------------------------------------------------------------

GameObject& World::CloneRecursive(const GameObject& src, Transform* parent,
                                  std::unordered_map<const Object*, Object*>& map,
                                  std::vector<std::pair<Component*, const Component*>>& pairs) {
    // Whether the copy is a template depends on the new parent and not on the source, so cloning a
    // template without a parent gives an ordinary object.
    GameObject& dst = CreateGameObject(src.Name(), parent);
    dst.tag_ = src.tag_;
    dst.activeSelf_ = src.activeSelf_;
    // CreateGameObject assumed an object that is itself active; this corrects it for a source that
    // is switched off.
    dst.UpdateActiveInHierarchy(parent ? parent->GetGameObject().ActiveInHierarchy() : true);
    map[&src] = &dst;
    const Transform& st = src.GetTransform();
    Transform& dt = dst.GetTransform();
    dt.localPosition_ = st.localPosition_;
    dt.localRotation_ = st.localRotation_;
    dt.localScale_ = st.localScale_;
    dt.MarkChanged();
    map[&st] = &dt;
    // Starts at 1 because component 0 is the transform, which the new object already has and which
    // was copied by hand above.
    for (size_t i = 1; i < src.components_.size(); ++i) {
        const Component& sc = *src.components_[i];
        if (sc.destroyed_ || !sc.Type().create) continue;
        auto c = sc.Type().create();
        c->enabled_ = sc.enabled_;
        Component* raw = c.get();
        map[&sc] = raw;
        // Field values wait until the whole tree is cloned, since a field may refer to an object
        // further down that has no copy yet.
        pairs.push_back({raw, &sc});
        dst.AttachComponent(std::move(c));
    }
    for (Transform* child : st.Children()) CloneRecursive(child->GetGameObject(), &dt, map, pairs);
    return dst;
}

namespace {
// Redirects a copied reference that points into the original tree to its counterpart in the copy.
// A target not in the map, such as an object elsewhere in the scene, stays shared, and null stays
// null. Arrays of references are handled element by element, arrays of arrays by recursion, and
// arrays of plain values are skipped.
void RemapField(void* field, const FieldOps& ops, const std::unordered_map<const Object*, Object*>& map) {
    if (ops.kind == FieldKind::ObjectRef || ops.kind == FieldKind::ComponentRef) {
        Object* target = ops.getRef(field);
        if (!target) return;
        auto it = map.find(target);
        if (it != map.end()) ops.setRef(field, it->second);
    } else if (ops.kind == FieldKind::Array &&
               (ops.element->kind == FieldKind::ObjectRef || ops.element->kind == FieldKind::ComponentRef ||
                ops.element->kind == FieldKind::Array)) {
        size_t n = ops.size(field);
        for (size_t i = 0; i < n; ++i) RemapField(ops.at(field, i), *ops.element, map);
    }
}
}  // namespace

GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
    // Keeps each Awake from running until the fields below are filled in and remapped.
    BeginConstruction();
    std::unordered_map<const Object*, Object*> map;
    std::vector<std::pair<Component*, const Component*>> pairs;
    GameObject& copy = CloneRecursive(original, parent, map, pairs);
    copy.SetName(original.Name() + "(Clone)");
    std::vector<const FieldInfo*> fields;
    for (auto& [dst, src] : pairs) {
        fields.clear();
        src->Type().CollectFields(fields);
        for (const FieldInfo* f : fields) {
            void* d = f->address(dst);
            f->ops->copy(d, f->Address(src));
            RemapField(d, *f->ops, map);
        }
    }
    // A separate pass, so that a component reacting to the copy finds the fields of the others
    // filled in as well.
    for (auto& [dst, src] : pairs) dst->EngineAfterCopy();
    EndConstruction();
    return copy;
}

GameObject& World::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                               Transform* parent) {
    // This outer bracket keeps the depth above zero when the inner Instantiate ends (2, 1, then 0
    // at the end here), so Awake already sees the final position and rotation. Both are world
    // values, even with a parent.
    BeginConstruction();
    GameObject& copy = Instantiate(original, parent);
    copy.GetTransform().SetPosition(position);
    copy.GetTransform().SetRotation(rotation);
    EndConstruction();
    return copy;
}

// ---- systems --------------------------------------------------------------

size_t World::NextSystemSlot() {
    // One counter serves all worlds, so a slot number means the same in each of them. Relaxed
    // order is enough, because callers need distinct numbers and nothing else.
    static std::atomic<size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

void World::AddSystem(size_t slot, std::unique_ptr<WorldSystem> system) {
    // Gaps are filled with null: slot 5 in an empty table makes it six entries long.
    if (systemBySlot_.size() <= slot) systemBySlot_.resize(slot + 1, nullptr);
    systemBySlot_[slot] = system.get();
    systemOrder_.push_back(system.get());
    // The stable sort leaves systems of equal Order in the order they were added, which keeps the
    // frame repeatable.
    std::stable_sort(systemOrder_.begin(), systemOrder_.end(),
                     [](WorldSystem* a, WorldSystem* b) { return a->Order() < b->Order(); });
    systems_.push_back(std::move(system));
}

// ---- the frame ------------------------------------------------------------

void World::RunStarts() {
    // Start may enable more behaviours; they start in this pass too.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Behaviour* b = pendingStart_[i];
        if (!b) continue;
        // Taken out of the queue before Start runs, so that a behaviour destroyed or queued again
        // by its own Start is not confused with this entry.
        pendingStart_[i] = nullptr;
        b->startQueued_ = false;
        // A behaviour that was switched off after it was queued leaves the queue here without
        // having started.
        if (b->started_ || !b->IsLive()) continue;
        b->started_ = true;
        b->Start();
    }
    pendingStart_.clear();
}

void World::RunFixedSteps() {
    // The cap limits how many steps one long frame can cause. With a step of 0.02 and a frame of
    // 0.05, two steps run and 0.01 is carried over to the next frame.
    fixedAccumulator_ += std::min(time_.deltaTime, time_.maximumDeltaTime);
    const double step = time_.fixedDeltaTime;
    // The small allowance lets a step run when rounding has left the sum just short of it.
    while (fixedAccumulator_ + 1e-9 >= step) {
        fixedAccumulator_ -= step;
        time_.inFixedStep = true;
        time_.fixedTime += step;
        RunStarts();
        // The count is taken before the loop, so a behaviour attached during this step waits for
        // the next one.
        size_t n = hookLists_[kFixedList].size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = hookLists_[kFixedList][i];
            if (b && b->IsLive() && b->started_) b->FixedUpdate();
        }
        for (WorldSystem* s : systemOrder_) s->OnFixedStep(*this, time_.fixedDeltaTime);
        time_.inFixedStep = false;
    }
}

// The share of a step left in the accumulator: 0.01 of 0.02 gives 0.5. The clamp also covers the
// slightly negative rest that the allowance in RunFixedSteps can leave.
float World::FixedStepFraction() const {
    if (time_.fixedDeltaTime <= 0.0f) return 0.0f;
    return Mathf::Clamp01(static_cast<float>(fixedAccumulator_ / time_.fixedDeltaTime));
}

void World::Step() {
    Step(config_.frameTime);
}

void World::Step(float frameTime) {
    time_.frameCount++;
    Random::SetClock(time_.frameCount);
    time_.unscaledDeltaTime = frameTime;
    // timeScale affects deltaTime and what is built on it, the fixed steps included. At 0 the
    // unscaled clock and the frame count still advance.
    time_.deltaTime = frameTime * time_.timeScale;
    time_.unscaledTime += frameTime;
    time_.time += time_.deltaTime;

    for (WorldSystem* s : systemOrder_) s->OnInput(*this);  // 1
    RunFixedSteps();                                        // 2
    RunStarts();                                            // 3
    {
        // Walked by index up to the count at the start: hooks may attach behaviours, which can
        // reallocate the list, and those wait for the next frame. One destroyed on the way is
        // null, and one enabled but not yet started is passed over until RunStarts has reached it.
        size_t n = hookLists_[kUpdateList].size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = hookLists_[kUpdateList][i];
            if (b && b->IsLive() && b->started_) b->Update();
        }
    }
    routines_.ResumeDue();                                                        // 4
    // One loop per phase, so that the tweens of all systems are done before navigation begins, and
    // navigation before animation.
    for (WorldSystem* s : systemOrder_) s->OnTweens(*this);                       // 5
    for (WorldSystem* s : systemOrder_) s->OnNavigation(*this, time_.deltaTime);  // 6
    for (WorldSystem* s : systemOrder_) s->OnAnimation(*this, time_.deltaTime);   // 7
    {
        size_t n = hookLists_[kLateList].size();  // 8
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = hookLists_[kLateList][i];
            if (b && b->IsLive() && b->started_) b->LateUpdate();
        }
    }
    {
        size_t n = hookLists_[kGuiList].size();  // 9
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = hookLists_[kGuiList][i];
            if (b && b->IsLive() && b->started_) b->OnGUI();
        }
    }
    for (WorldSystem* s : systemOrder_) s->OnDraw(*this);
    routines_.ResumeEndOfFrame();
    for (WorldSystem* s : systemOrder_) s->OnEndOfFrame(*this);
    // Must come before CompactLists, which removes the null entries this leaves behind.
    ProcessDestroyed();  // 10
    CompactLists();
}

// Quit is looked at between frames, so the frame in which it is called still runs to its end.
void World::RunFrames(int64_t frames) {
    for (int64_t i = 0; i < frames && !quitRequested_; ++i) Step();
}

void World::RunSeconds(double seconds) {
    // Rounds to the nearest frame, so a quotient of 59.9999 gives 60 frames and not 59.
    auto frames = static_cast<int64_t>(std::llround(seconds / config_.frameTime));
    RunFrames(frames);
}

void World::Quit() {
    if (quitRequested_) return;
    // Set before the hooks run, so that a behaviour calling Quit from OnApplicationQuit does not
    // start a second round.
    quitRequested_ = true;
    for (GameObject* go : objects_) {
        if (!go || go->IsTemplate()) continue;
        for (size_t i = 0; i < go->components_.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(go->components_[i].get()))
                if (b->IsLive()) b->OnApplicationQuit();
    }
}

void World::ApplicationPause(bool paused) {
    // Hooks run on a change of state; repeating the current state calls nothing.
    if (paused == applicationPaused_) return;
    applicationPaused_ = paused;
    // By index: a behaviour may create objects while it hears of it.
    for (size_t k = 0; k < objects_.size(); ++k) {
        GameObject* go = objects_[k];
        if (!go || go->IsTemplate()) continue;
        for (size_t i = 0; i < go->components_.size(); ++i)
            if (auto* b = dynamic_cast<Behaviour*>(go->components_[i].get()))
                if (b->IsLive()) b->OnApplicationPause(paused);
    }
}

}  // namespace engine
