// Template files and their instances, the overrides an instance gives, and
// the assets files declare.
#include <algorithm>
#include <string>

#include "engine/runtime/World.h"
#include "scenefile/AssetRegistry.h"
#include "scenefile/SceneLoaderParts.h"

namespace engine::scene_load {

// Builds objects from template files, alone or as instances, and keeps the assets that files
// declare. LoadTemplateDoc reads a file once into docs_ and passes its asset section to
// DeclareAssets before anything is built from it, so that ReadAsset finds the names.
// EnsureTemplate builds one shared root per file for references, while BuildInstance builds a new
// copy at each use and then lays the instance's own keys and overrides on top. Both keep the files
// being built in instanceStack_, which is how a cycle is noticed.
void Loader::ReadAsset(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                       const ValueSite& site) {
    const std::string& file = *site.ctx.file;
    if (v.IsNull()) {
        if (!info.optional) {
            Problem(file, &site.owner, site.label, "this asset may not be empty");
            return;
        }
        ops.setAsset(addr, nullptr);
        return;
    }
    if (!v.IsString()) return TypeProblem(v, site, "an asset name or null");
    const std::string& name = v.AsString();
    auto it = assets_.find(name);
    // Names share one table, but a name counts only if the file holding this value, or the scene
    // file, declares it. An asset declared in one template is thus not visible in another just
    // because both are loaded.
    if (it == assets_.end() || (!it->second.files.count(file) && !it->second.files.count(sceneFile_))) {
        Problem(file, &site.owner, site.label,
                "asset '" + name + "' is not declared in this file or the scene");
        return;
    }
    const LoadedAsset& a = result_.contents.assets[it->second.index];
    if (!a.asset) return;  // its declaration was reported already
    // A null assetKind sets no demand on the kind; setAsset below can still refuse the asset.
    if (ops.assetKind && a.kind != ops.assetKind) {
        Problem(file, &site.owner, site.label,
                "asset '" + name + "' is a " + a.kind + ", not a " + std::string(ops.assetKind));
        return;
    }
    if (!ops.setAsset(addr, a.asset))
        Problem(file, &site.owner, site.label, "asset '" + name + "' has the wrong type for this field");
}

// Makes each asset at its first declaration. The same name may be declared again in other files if
// kind and data are equal; then the file is only added to those that may use it.
void Loader::DeclareAssets(const std::string& file, const DataValue& section) {
    if (!section.IsObject()) {
        Problem(file, nullptr, "assets", "expected an object of named assets, got " + Describe(section));
        return;
    }
    for (const auto& [name, decl] : section.Members()) {
        if (abort_) break;
        std::string field = "assets." + name;
        if (!decl.IsObject()) {
            Problem(file, nullptr, field, "expected an object, got " + Describe(decl));
            continue;
        }
        const DataValue* kindIt = decl.Find("kind");
        if (!kindIt || !kindIt->IsString()) {
            Problem(file, nullptr, field, "an asset needs a \"kind\" text");
            continue;
        }
        const std::string kind = kindIt->AsString();
        // The factory gets everything except "kind", and this same stripped data is what later
        // declarations are compared with.
        DataValue data = DataValue::Object();
        for (const DataValue::Member& m : decl.Members())
            if (m.first != "kind") data.Set(m.first, m.second);
        auto existing = assets_.find(name);
        if (existing != assets_.end()) {
            const LoadedAsset& first = result_.contents.assets[existing->second.index];
            if (first.kind == kind && first.data == data)
                existing->second.files.insert(file);
            else
                Problem(file, nullptr, field,
                        "asset '" + name + "' is declared differently in " + first.file);
            continue;
        }
        LoadedAsset loaded{name, kind, file, data, nullptr};
        if (const AssetFactory* factory = AssetRegistry::Find(kind)) {
            AssetBuildResult built = (*factory)(data);
            if (built && *built) {
                (*built)->name = name;
                loaded.asset = std::move(built).Value();
            } else {
                Problem(file, nullptr, field,
                        built.Error().empty() ? "the asset could not be made" : built.Error());
            }
        } else {
            std::string known;
            for (const std::string& k : AssetRegistry::Kinds())
                known.append(known.empty() ? "" : ", ").append(k);
            std::string why = "unknown asset kind '";
            why.append(kind).append("' (known: ").append(known).append(")");
            Problem(file, nullptr, field, std::move(why));
        }
        // The index is the list's size before the push, which is where the asset lands: with two
        // assets stored, the third gets 2. An asset that could not be made is stored too, with a
        // null pointer, so ReadAsset can pass over its uses without repeating the problem.
        assets_.emplace(name, AssetEntry{result_.contents.assets.size(), {file}});
        result_.contents.assets.push_back(std::move(loaded));
    }
}

// Returns the parsed file, or null after a failure. Failures are cached as well: a file that
// cannot be read is reported at each use, but one with bad syntax or a wrong root only when it is
// first loaded.
Loader::Doc* Loader::LoadTemplateDoc(const DataValue& pathValue, const Ctx& ctx, const GameObject* at,
                                     const std::string& field) {
    if (!pathValue.IsString()) {
        Problem(*ctx.file, at, field, "expected a template file path, got " + Describe(pathValue));
        return nullptr;
    }
    // The cache is keyed by the normalized path, so spellings that normalize alike share one
    // document.
    Result<std::string> norm = NormalizeAssetPath(pathValue.AsString());
    if (!norm) {
        Problem(*ctx.file, at, field, norm.Error());
        return nullptr;
    }
    auto it = docs_.find(*norm);
    if (it == docs_.end()) {
        auto doc = std::make_unique<Doc>();
        doc->path = *norm;
        Result<std::string> text = files_.Read(*norm);
        // The path enters the content hash even if the read fails; the text follows only when
        // there is one.
        result_.contents.HashContent(doc->path);
        if (text) result_.contents.HashContent(*text);
        if (!text) {
            doc->readError = text.Error();
        } else if (Parse(*text, doc->path, doc->root)) {
            if (!doc->root.IsObject())
                Problem(doc->path, nullptr, {},
                        "a template file holds one object, got " + Describe(doc->root));
            else
                doc->ok = true;
        }
        // The unique_ptr keeps the Doc at one address while docs_ grows. Contexts and queued
        // references point at its path and values, so a Doc must not be moved or dropped during
        // the load.
        it = docs_.emplace(*norm, std::move(doc)).first;
        Doc& d = *it->second;
        if (d.ok) {
            const DataValue* assets = d.root.Find("assets");
            if (assets) DeclareAssets(d.path, *assets);
        }
    }
    Doc& d = *it->second;
    if (!d.readError.empty()) Problem(*ctx.file, at, field, "template '" + d.path + "': " + d.readError);
    return d.ok ? &d : nullptr;
}

// Gives the one root that all references to this template file share, building it at the first
// request.
GameObject* Loader::EnsureTemplate(const DataValue& pathValue, const Ctx& ctx, const GameObject* at,
                                   const std::string& field) {
    Doc* doc = LoadTemplateDoc(pathValue, ctx, at, field);
    if (!doc) return nullptr;
    auto it = templateRoots_.find(doc->path);
    if (it != templateRoots_.end()) return it->second;
    // The null entry goes in before the build, so a request for the same file during the build
    // gets null instead of starting another. If the build fails the null stays, and later requests
    // do not try again.
    templateRoots_[doc->path] = nullptr;
    // A template made for a field stands on its own: only its own instances
    // can form a cycle with it.
    auto savedStack = std::move(instanceStack_);
    // Starting from the file's own path lets BuildInstance refuse an instance of the template
    // inside itself. The saved stack must come back afterwards, for the build that may be under
    // way around this one.
    instanceStack_ = {doc->path};
    GameObject* root = BuildObject(doc->root, nullptr, true, Ctx{&doc->path, nullptr}, 1, true);
    instanceStack_ = std::move(savedStack);
    templateRoots_[doc->path] = root;
    if (root) result_.contents.templates.emplace_back(doc->path, Ref<GameObject>(root));
    return root;
}

// Builds the template's content first and applies the instance node after it, so that the
// instance's values win. Returns null if the file is unusable, forms a cycle, nests too deep or
// gives no root.
GameObject* Loader::BuildInstance(const DataValue& node, Transform* parent, bool asTemplate, const Ctx& ctx,
                                  int depth, bool fileRoot) {
    const GameObject* parentGo = parent ? &parent->GetGameObject() : nullptr;
    // Run late so that problems can name the built root, or the parent when there is none.
    // "assets" is accepted only on a node that is the root of its file.
    auto checkKeys = [&](const GameObject* at) {
        if (fileRoot)
            CheckKeys(node,
                      {"instance", "name", "tag", "active", "transform", "overrides", "components",
                       "children", "assets"},
                      ctx, at);
        else
            CheckKeys(
                node,
                {"instance", "name", "tag", "active", "transform", "overrides", "components", "children"},
                ctx, at);
    };
    Doc* doc = LoadTemplateDoc(node["instance"], ctx, parentGo, "instance");
    if (!doc) {
        checkKeys(parentGo);
        return nullptr;
    }
    if (std::find(instanceStack_.begin(), instanceStack_.end(), doc->path) != instanceStack_.end()) {
        std::string chain;
        auto from = std::find(instanceStack_.begin(), instanceStack_.end(), doc->path);
        // With scene, a and b on the stack and b holding an instance of a, the chain starts at a
        // and the message ends in "a -> b -> a".
        for (auto it = from; it != instanceStack_.end(); ++it) chain += *it + " -> ";
        Problem(*ctx.file, parentGo, "instance", "template cycle: " + chain + doc->path);
        return nullptr;
    }
    // Counts files being built, not objects: with a limit of 3, a fourth nested file is refused.
    if (instanceStack_.size() >= static_cast<size_t>(limits_.maxDepth)) {
        Problem(*ctx.file, parentGo, "instance",
                "templates nest deeper than " + std::to_string(limits_.maxDepth) + " levels");
        return nullptr;
    }
    instanceStack_.push_back(doc->path);
    // The template's own nodes carry the template's path as their file, so their problems and
    // asset names belong to that file and not to the one with the instance.
    GameObject* root = BuildObject(doc->root, parent, asTemplate, Ctx{&doc->path, nullptr}, depth, true);
    instanceStack_.pop_back();
    checkKeys(root ? root : parentGo);
    if (!root) return nullptr;
    // Everything written in the instance node belongs to the instance: "./"
    // paths there start at its root.
    Ctx here{ctx.file, root};
    std::string name;
    // Without a usable name in the node, the root keeps the name its template gave it.
    if (ReadName(node, ctx, parentGo, name)) root->SetName(name);
    // Replaces any entry the template's build made: from here the root counts as written in the
    // file that holds the instance.
    objectFile_[root] = ctx.file;
    ApplyObjectKeys(node, *root, here, depth);
    const DataValue* overrides = node.Find("overrides");
    if (overrides) {
        if (!overrides->IsObject()) {
            Problem(*ctx.file, root, "overrides", "expected an object, got " + Describe(*overrides));
        } else {
            for (const auto& [key, value] : overrides->Members()) {
                if (abort_) break;
                // Overrides come after the instance's own keys and in written order, so each path
                // is looked up in the tree as it stands by then.
                ApplyOverride(key, value, *root, here, depth);
            }
        }
    }
    return root;
}

// A key is a path, a component type after the last colon, or both. "Seat/Lamp:Light" sets fields
// of the Light on Seat/Lamp, ":Motor" those of a Motor on the root, and "Seat" alone changes the
// object's own keys.
void Loader::ApplyOverride(const std::string& key, const DataValue& value, GameObject& root, const Ctx& ctx,
                           int depth) {
    std::string field = "overrides." + key;
    size_t colon = key.rfind(':');
    std::string pathPart = colon == std::string::npos ? key : key.substr(0, colon);
    std::string typePart = colon == std::string::npos ? std::string() : key.substr(colon + 1);
    GameObject* target = &root;
    if (!pathPart.empty() && pathPart != ".") {
        // The path is made relative to the instance root. Even "/Seat" becomes ".//Seat", whose
        // empty part WalkPath skips, so an override cannot reach outside the instance.
        std::string rel = pathPart.rfind("./", 0) == 0 ? pathPart : "./" + pathPart;
        Result<GameObject*> found = WalkPath(rel, ctx);
        if (!found) {
            Problem(*ctx.file, &root, field, "'" + pathPart + "' resolves to nothing: " + found.Error());
            return;
        }
        target = *found;
    }
    if (!value.IsObject()) {
        Problem(*ctx.file, target, field, "expected an object, got " + Describe(value));
        return;
    }
    if (typePart.empty()) {
        // "name" and "overrides" are not accepted here: an override does not rename its target or
        // hold further overrides.
        CheckKeys(value, {"tag", "active", "transform", "components", "children"}, ctx, target, field + ".");
        ApplyObjectKeys(value, *target, ctx, depth + 1);
        return;
    }
    const ComponentType* type = ComponentRegistry::Find(typePart);
    if (!type) {
        Problem(*ctx.file, target, field, "unknown component type '" + typePart + "'");
        return;
    }
    // A typed key changes a component that is already there; it does not add one.
    Component* c = target->GetComponent(*type);
    if (!c) {
        Problem(*ctx.file, target, field, target->Path() + " has no " + typePart + " component");
        return;
    }
    SetComponentKeys(value, *c, ctx, false);
}

}  // namespace engine::scene_load
