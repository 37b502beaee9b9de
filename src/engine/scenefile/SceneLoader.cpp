/*
 * Builds a scene's objects from parsed text inside one construction batch and collects problems
 * along the way. LoadScene gets the text, LoadSceneText picks the file source, and Loader::Run
 * parses, declares assets, builds the object tree depth first, resolves references and then checks
 * the result. Problem() gathers findings and raises abort_ once there are too many, which the
 * building loops test. A single problem makes Run destroy the scene it built. A Loader serves one
 * Run, since its result is moved out at the end.
 */
#include "scenefile/SceneLoader.h"

#include <filesystem>
#include <string>
#include <unordered_map>

#include "engine/runtime/World.h"
#include "scenefile/SceneLoaderParts.h"

namespace engine {

std::string SceneProblem::ToString() const {
    if (line > 0) return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
    std::string out;
    for (const std::string* part : {&file, &objectPath, &field})
        if (!part->empty()) out += *part + ": ";
    return out + message;
}

std::string SceneLoadResult::ProblemsText() const {
    std::string out;
    for (const SceneProblem& p : problems) out += p.ToString() + "\n";
    return out;
}

GameObject* SceneContents::FindTemplate(std::string_view assetPath) const {
    for (const auto& [path, root] : templates)
        if (path == assetPath) return root.Get();
    return nullptr;
}

const std::string* SceneContents::TemplatePathOf(const GameObject& root) const {
    for (const auto& [path, r] : templates)
        if (r.Get() == &root) return &path;
    return nullptr;
}

namespace scene_load {

// The object's path is stored as text at once, so a problem stays readable after Run has destroyed
// the object. A null `at` leaves the path empty.
void Loader::Problem(const std::string& file, const GameObject* at, std::string field, std::string message) {
    if (capped_) return;
    // With a limit of 1000, the 1001st problem is replaced by the closing message, and capped_
    // silences later ones.
    if (result_.problems.size() >= limits_.maxProblems) {
        capped_ = true;
        abort_ = true;
        result_.problems.push_back(
            {file, {}, {}, "too many problems; stopped after " + std::to_string(limits_.maxProblems), 0, 0});
        return;
    }
    result_.problems.push_back(
        {file, at ? at->Path() : std::string(), std::move(field), std::move(message), 0, 0});
}

// Reports a misspelt key that would otherwise go unnoticed. The prefix goes before the key in the
// report: "transform." and "pos" give "transform.pos".
void Loader::CheckKeys(const DataValue& node, std::initializer_list<const char*> allowed, const Ctx& ctx,
                       const GameObject* at, const std::string& prefix) {
    for (const DataValue::Member& m : node.Members()) {
        bool known = false;
        for (const char* a : allowed)
            if (m.first == a) known = true;
        if (!known) Problem(*ctx.file, at, prefix + m.first, "unknown key");
    }
}

// ---- objects ----------------------------------------------------------------

bool Loader::ReadName(const DataValue& node, const Ctx& ctx, const GameObject* at, std::string& name) {
    const DataValue* it = node.Find("name");
    if (!it) return false;
    if (!it->IsString()) {
        Problem(*ctx.file, at, "name", "expected a text, got " + Describe(*it));
        return false;
    }
    std::string n = it->AsString();
    // '/' separates names in object paths such as "/Park/Gate", so a name holding one would make
    // them ambiguous.
    if (n.empty() || n.find('/') != std::string::npos || n.find(':') != std::string::npos) {
        Problem(*ctx.file, at, "name", "a name may not be empty or contain '/' or ':'");
        return false;
    }
    name = std::move(n);
    return true;
}

// Returns null if the node is rejected or the load has been aborted. An object whose keys have
// problems is still returned, and its remaining keys and children are checked in the same load.
GameObject* Loader::BuildObject(const DataValue& node, Transform* parent, bool asTemplate, const Ctx& ctx,
                                int depth, bool fileRoot) {
    if (abort_) return nullptr;
    const GameObject* parentGo = parent ? &parent->GetGameObject() : nullptr;
    if (!node.IsObject()) {
        Problem(*ctx.file, parentGo, parent ? "children" : "objects",
                "expected an object, got " + Describe(node));
        return nullptr;
    }
    // Scene roots start at depth 1, so a limit of 64 accepts 64 levels and rejects the 65th.
    if (depth > limits_.maxDepth) {
        Problem(*ctx.file, parentGo, {},
                "objects nest deeper than " + std::to_string(limits_.maxDepth) + " levels");
        return nullptr;
    }
    if (node.Find("instance")) return BuildInstance(node, parent, asTemplate, ctx, depth, fileRoot);

    std::string name = "(unnamed)";
    // ReadName also returns false for a bad name, which it has reported itself; the Find keeps
    // that from being reported twice.
    if (!ReadName(node, ctx, parentGo, name) && !node.Find("name"))
        Problem(*ctx.file, parentGo, "name", "an object needs a name");
    if (++objectCount_ > limits_.maxObjects) {
        Problem(*ctx.file, parentGo, {}, "more than " + std::to_string(limits_.maxObjects) + " objects");
        abort_ = true;
        return nullptr;
    }
    GameObject& go =
        (asTemplate && !parent) ? world_.CreateTemplate(name) : world_.CreateGameObject(name, parent);
    created_.push_back(&go);
    // Keeps the pointer, not the text, so the string behind ctx.file must live until CheckSiblings
    // has read it.
    objectFile_[&go] = ctx.file;
    if (fileRoot)
        CheckKeys(node, {"name", "tag", "active", "transform", "components", "children", "assets"}, ctx, &go);
    else
        CheckKeys(node, {"name", "tag", "active", "transform", "components", "children"}, ctx, &go);
    Ctx inner = ctx;
    // Set on a copy, so the new relRoot holds for this object and its descendants but not for its
    // siblings.
    if (fileRoot) inner.relRoot = &go;
    ApplyObjectKeys(node, go, inner, depth);
    return &go;
}

void Loader::ApplyObjectKeys(const DataValue& node, GameObject& go, const Ctx& ctx, int depth) {
    const DataValue* tag = node.Find("tag");
    if (tag) {
        if (tag->IsString())
            go.SetTag(tag->AsString());
        else
            Problem(*ctx.file, &go, "tag", "expected a text, got " + Describe(*tag));
    }
    const DataValue* active = node.Find("active");
    if (active) {
        if (active->IsBool())
            go.SetActive(active->AsBool());
        else
            Problem(*ctx.file, &go, "active", "expected true or false, got " + Describe(*active));
    }
    const DataValue* transform = node.Find("transform");
    if (transform) ApplyTransform(*transform, go.GetTransform(), ctx);
    const DataValue* components = node.Find("components");
    if (components) {
        if (!components->IsArray()) {
            Problem(*ctx.file, &go, "components", "expected an array, got " + Describe(*components));
        } else {
            for (size_t i = 0; i < components->Size() && !abort_; ++i)
                AddComponentFrom(components->Items()[i], go, ctx, i);
        }
    }
    const DataValue* children = node.Find("children");
    if (children) {
        if (!children->IsArray()) {
            Problem(*ctx.file, &go, "children", "expected an array, got " + Describe(*children));
        } else {
            for (const DataValue& child : children->Items()) {
                if (abort_) break;
                // Children follow the parent's template state and get the same ctx, so relRoot
                // stays that of the enclosing file root.
                BuildObject(child, &go.GetTransform(), go.IsTemplate(), ctx, depth + 1, false);
            }
        }
    }
}

void Loader::ApplyTransform(const DataValue& node, Transform& t, const Ctx& ctx) {
    GameObject& go = t.GetGameObject();
    if (!node.IsObject()) {
        Problem(*ctx.file, &go, "transform", "expected an object, got " + Describe(node));
        return;
    }
    CheckKeys(node, {"position", "rotation", "scale"}, ctx, &go, "transform.");
    float v[3];
    if (const DataValue* p = node.Find("position"))
        if (ReadFloats(*p, 3, v, "transform.position", ctx, go, "[x, y, z]"))
            t.SetLocalPosition({v[0], v[1], v[2]});
    if (const DataValue* r = node.Find("rotation"))
        if (ReadFloats(*r, 3, v, "transform.rotation", ctx, go, "Euler degrees [x, y, z]")) {
            t.SetLocalRotation(Quaternion::Euler(v[0], v[1], v[2]));
            // The rotation is read back from the transform, so a later comparison is with the
            // value it really holds. The angles are stored beside it because a quaternion may not
            // give back the author's numbers.
            result_.contents.rotations[&t] = {t.LocalRotation(), {v[0], v[1], v[2]}};
        }
    if (const DataValue* s = node.Find("scale"))
        if (ReadFloats(*s, 3, v, "transform.scale", ctx, go, "[x, y, z]"))
            t.SetLocalScale({v[0], v[1], v[2]});
}

void Loader::AddComponentFrom(const DataValue& node, GameObject& go, const Ctx& ctx, size_t index) {
    std::string where = "components[" + std::to_string(index) + "]";
    if (!node.IsObject()) {
        Problem(*ctx.file, &go, where, "expected an object, got " + Describe(node));
        return;
    }
    // The type is named by "type", or by "component" for a component that
    // has a field of its own called "type" (a zone's kind of action).
    const DataValue* componentIt = node.Find("component");
    // "component" wins when both are present, and "type" is then set as an ordinary field. A
    // "component" that is not a text is an error, with no fallback to "type".
    const bool namedByComponent = componentIt != nullptr;
    auto typeIt = namedByComponent ? componentIt : node.Find("type");
    if (!typeIt || !typeIt->IsString()) {
        Problem(*ctx.file, &go, where,
                namedByComponent ? "\"component\" must be a type name" : "a component needs a \"type\" text");
        return;
    }
    const std::string typeName = typeIt->AsString();
    const ComponentType* type = ComponentRegistry::Find(typeName);
    if (!type) {
        Problem(*ctx.file, &go, where, "unknown component type '" + typeName + "'");
        return;
    }
    if (type == &Transform::StaticType()) {
        Problem(*ctx.file, &go, where, "the Transform is given by the object's \"transform\"");
        return;
    }
    if (!type->create) {
        Problem(*ctx.file, &go, where, "component type '" + typeName + "' is abstract");
        return;
    }
    Component* c = go.AddComponent(*type);
    createdComponents_.emplace_back(c, ctx.file);
    SetComponentKeys(node, *c, ctx, true, namedByComponent ? "component" : "type");
}

// Applies the members in written order. With skipType false, even a "type" key is looked up as a
// field.
void Loader::SetComponentKeys(const DataValue& node, Component& c, const Ctx& ctx, bool skipType,
                              const char* typeKey) {
    const ComponentType& type = c.Type();
    for (const auto& [key, value] : node.Members()) {
        if (abort_) break;
        if (skipType && key == typeKey) continue;
        // Taken before FindField, so "enabled" means the component's own switch even if the type
        // has a field of that name.
        if (key == "enabled") {
            if (value.IsBool())
                c.SetEnabled(value.AsBool());
            else
                Problem(*ctx.file, &c.GetGameObject(), type.name + ".enabled",
                        "expected true or false, got " + Describe(value));
            continue;
        }
        const FieldInfo* f = type.FindField(key);
        if (!f) {
            Problem(*ctx.file, &c.GetGameObject(), type.name + "." + key,
                    type.name + " has no field '" + key + "'");
            continue;
        }
        SetField(c, *f, value, ctx);
    }
}

void Loader::CheckSiblingList(const std::vector<GameObject*>& list, const GameObject* parent) {
    std::unordered_map<std::string_view, int> seen;
    for (GameObject* go : list) {
        // Reports a name at its second use and not again: three siblings called "A" count 1, 2, 3
        // and give one problem.
        if (++seen[go->Name()] != 2) continue;
        auto fileIt = objectFile_.find(go);
        const std::string& file = fileIt != objectFile_.end() ? *fileIt->second : sceneFile_;
        std::string where = parent ? "another child of " + parent->Path() : "another root object";
        Problem(file, go, "name", where + " is named '" + go->Name() + "'; sibling names must be unique");
    }
}

void Loader::CheckSiblings() {
    CheckSiblingList(sceneRoots_, nullptr);
    std::vector<GameObject*> children;
    for (GameObject* go : created_) {
        const auto& kids = go->GetTransform().Children();
        if (kids.size() < 2) continue;
        children.clear();
        for (Transform* t : kids) children.push_back(&t->GetGameObject());
        CheckSiblingList(children, go);
    }
}

SceneLoadResult Loader::Run(std::string_view text, const std::string& fileName) {
    sceneFile_ = fileName;
    result_.contents.HashContent(text);
    // Opens the batch that holds back Awake and OnEnable. There is no early return below, so
    // EndConstruction is reached on failure too.
    world_.BeginConstruction();
    DataValue root;
    if (Parse(text, sceneFile_, root)) {
        Ctx ctx{&sceneFile_, nullptr};
        if (!root.IsObject()) {
            Problem(sceneFile_, nullptr, {},
                    "a scene file holds an object with \"objects\", got " + Describe(root));
        } else {
            CheckKeys(root, {"assets", "objects"}, ctx, nullptr);
            if (const DataValue* assets = root.Find("assets")) DeclareAssets(sceneFile_, *assets);
            const DataValue* objects = root.Find("objects");
            if (!objects || !objects->IsArray()) {
                Problem(sceneFile_, nullptr, "objects", "a scene needs an \"objects\" array");
            } else {
                for (const DataValue& node : objects->Items()) {
                    if (abort_) break;
                    if (GameObject* go = BuildObject(node, nullptr, false, ctx, 1, false))
                        sceneRoots_.push_back(go);
                }
            }
            // Waits until the objects are built, so a reference can name one that comes later in
            // the file.
            ResolvePending();
            // After an abort the scene is only partly built, so these checks are skipped.
            if (!abort_) CheckRequired();
            if (!abort_ && options_.uniqueSiblingNames) CheckSiblings();
        }
    }
    if (result_.problems.empty()) {
        for (GameObject* go : sceneRoots_) result_.contents.roots.emplace_back(go);
    } else {
        // Nothing of a faulty scene may run: no Awake, no frame.
        for (GameObject* go : sceneRoots_) {
            // Must happen before EndConstruction below, which ends the batch and lets Awake run.
            go->SetActive(false);
            world_.Destroy(*go);
        }
        for (auto& [path, root] : result_.contents.templates)
            if (root) world_.Destroy(*root);
        result_.contents.templates.clear();
        // Keyed by raw addresses inside objects now destroyed, which later objects could be given
        // again.
        result_.contents.rotations.clear();
    }
    world_.EndConstruction();
    return std::move(result_);
}

}  // namespace scene_load

void SceneContents::HashContent(std::string_view bytes) {
    // The length first, so that two files never run into one another.
    const uint64_t size = bytes.size();
    // Shifts feed the size in as eight bytes, lowest first, so the hash does not depend on the
    // machine's byte order. A call continues from the hash the last one left, so the order of
    // calls counts.
    for (int i = 0; i < 8; ++i) contentHash = (contentHash ^ ((size >> (8 * i)) & 0xff)) * 1099511628211ull;
    for (char c : bytes) contentHash = (contentHash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
}

namespace {
namespace fs = std::filesystem;
using scene_load::Loader;

// "game/scenes/park" gives "game", "maps/park" gives "maps", and "scenes/park" leaves nothing,
// hence ".".
std::string DefaultAssetsRoot(const std::string& file) {
    fs::path dir = fs::path(file).parent_path();
    if (dir.filename() == "scenes") dir = dir.parent_path();
    return dir.empty() ? std::string(".") : dir.string();
}

}  // namespace

SceneLoadResult LoadSceneText(World& world, std::string_view text, const std::string& fileName,
                              const SceneLoadOptions& options) {
    if (options.files) return Loader(world, options, *options.files).Run(text, fileName);
    DiskFileSource disk(options.assetsRoot.empty() ? DefaultAssetsRoot(fileName) : options.assetsRoot);
    return Loader(world, options, disk).Run(text, fileName);
}

SceneLoadResult LoadScene(World& world, const std::string& file, const SceneLoadOptions& options) {
    std::string name = file;
    Result<std::string> text = Result<std::string>::Fail("");
    if (options.files) {
        Result<std::string> norm = NormalizeAssetPath(file);
        // name takes the tidied path, so "./scenes//a" appears as "scenes/a" in problems found
        // later. A bad path passes its own error on.
        text = norm ? options.files->Read(name = *norm) : norm;
    } else {
        // The path is used as given: it may be absolute or contain "..", since it does not have to
        // lie under the assets root.
        text = DiskFileSource::ReadFile(file);
    }
    // Returns before a Loader exists, so the world is untouched.
    if (!text) {
        SceneLoadResult r;
        r.problems.push_back({file, {}, {}, text.Error(), 0, 0});
        return r;
    }
    return LoadSceneText(world, *text, name, options);
}

std::vector<SceneProblem> CheckSceneFile(const std::string& file, const SceneLoadOptions& options) {
    // The problems are plain text and numbers, so they outlive this world; the rest of the result
    // refers to objects in it and is dropped.
    World scratch;
    return LoadScene(scratch, file, options).problems;
}

}  // namespace engine
