/*
 * Builds the objects, components, assets and templates of a JSON scene in a World, gathering
 * problems instead of stopping at the first. Parse turns text into a JSON tree; assets are
 * declared first, then BuildObject and BuildInstance create objects and set their fields.
 * References to objects and components wait in a queue until their targets exist, and the checks
 * for required fields and sibling names run last. One problem is enough to fail the load: the
 * objects built are destroyed and the result lists no roots. The queue points into the JSON trees,
 * so these must stay unchanged until it has been worked off.
 */
#include "platform/scene/SceneLoader.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/World.h"
#include "platform/scene/AssetRegistry.h"
#include "platform/scene/SceneFormat.h"

namespace engine {

// A problem with a text position prints as "park.json:3:7: message" and leaves out the object path
// and field. Without a position, each part that is not empty is put in front, followed by ": ", so
// one with only a file and a field reads "park.json: transform.scale: message".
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

// The path must have the normalized form the loader stores: "./a.json" does not find a template
// kept as "a.json". Returns null when no entry matches.
GameObject* SceneContents::FindTemplate(std::string_view assetPath) const {
    for (const auto& [path, root] : templates)
        if (path == assetPath) return root.Get();
    return nullptr;
}

// Compares addresses, so only the template's root object matches, not its children or an instance
// built from the same file. The pointer returned leads into the templates list and is valid only
// while that list stays unchanged.
const std::string* SceneContents::TemplatePathOf(const GameObject& root) const {
    for (const auto& [path, r] : templates)
        if (r.Get() == &root) return &path;
    return nullptr;
}

// DeclareAssets adds an entry only for a new name, so the first match is the only one. Null also
// comes back for an asset that is listed but could not be made.
std::shared_ptr<Asset> SceneContents::FindAsset(std::string_view name) const {
    for (const LoadedAsset& a : assets)
        if (a.name == name) return a.asset;
    return nullptr;
}

namespace {
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;
using scene_format::FormatNumber;

// Gives the words after "got" in a message. Texts, numbers and arrays are named by kind only, so
// the message stays short whatever the input holds.
std::string Describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "a value of no scene type";
    }
}

// Reads the raw text once before the parser does: finds the first bracket
// that opens a level deeper than maxDepth (so the parser never sees a hostile
// nesting) and every key written twice in one object (the parser would keep
// the last silently). Skips texts and comments.
struct Prescan {
    bool tooDeep = false;
    size_t deepAt = 0;
    std::vector<std::pair<size_t, std::string_view>> duplicates;  // position, key
};

Prescan PrescanText(std::string_view text, int maxDepth) {
    struct Frame {
        bool object = false;
        bool expectKey = false;
        std::vector<std::pair<std::string_view, size_t>> keys;
    };
    Prescan out;
    // frames is indexed by depth, and slot 0 stands for the text outside all brackets. A slot is
    // used again when its level closes and another opens, which is why an opening bracket resets
    // object, expectKey and keys.
    std::vector<Frame> frames(1);
    size_t depth = 0;
    // Sorting by key and then by position puts equal keys side by side, earliest first, so each
    // one after the first is reported. For a key at positions 5 and 40 the entry made is 40.
    auto closeObject = [&](Frame& f) {
        if (f.keys.size() < 2) return;
        std::sort(f.keys.begin(), f.keys.end());
        for (size_t k = 1; k < f.keys.size(); ++k)
            if (f.keys[k].first == f.keys[k - 1].first)
                out.duplicates.emplace_back(f.keys[k].second, f.keys[k].first);
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            size_t begin = i + 1;
            // A backslash skips the next character, so an escaped quote does not end the text. In
            // an unfinished text i can run past the end, hence the min below.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            Frame& f = frames[depth];
            // In an object the first text after '{' or ',' is a key. Clearing expectKey makes the
            // text after the colon count as a value.
            if (depth > 0 && f.object && f.expectKey) {
                f.keys.emplace_back(text.substr(begin, std::min(i, text.size()) - begin), begin - 1);
                f.expectKey = false;
            }
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            // Quotes and brackets inside a comment must not count, so the scan jumps to the end of
            // the line; a comment without a newline runs to the end of the text and ends the scan.
            i = text.find('\n', i);
            if (i == std::string_view::npos) break;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            size_t e = text.find("*/", i + 2);
            if (e == std::string_view::npos) break;
            i = e + 1;
        } else if (c == '[' || c == '{') {
            // depth goes up before the test, so maxDepth levels pass and the next one is refused:
            // with a limit of 2, "[[1]]" passes and the third bracket of "[[[" stops the scan with
            // deepAt 2. Parse gives up on tooDeep before it looks at duplicates, so they need no
            // sorting here.
            if (static_cast<int>(++depth) > maxDepth) {
                out.tooDeep = true;
                out.deepAt = i;
                return out;
            }
            if (frames.size() <= depth) frames.resize(depth + 1);
            Frame& f = frames[depth];
            f.object = c == '{';
            f.expectKey = f.object;
            f.keys.clear();
        } else if (c == ']' || c == '}') {
            if (depth == 0) break;  // the parser reports the stray bracket
            if (frames[depth].object) closeObject(frames[depth]);
            --depth;
        } else if (c == ',') {
            if (depth > 0 && frames[depth].object) frames[depth].expectKey = true;
        }
    }
    // Objects are examined as they close, so an inner object's duplicates are found before those
    // of the object around it. Parse relies on rising positions to count lines in a single pass.
    std::sort(out.duplicates.begin(), out.duplicates.end());
    return out;
}

void LineColumn(std::string_view text, size_t pos, int& line, int& column) {
    pos = std::min(pos, text.size());
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < pos; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    column = static_cast<int>(pos - lineStart) + 1;
}

// Whole and fractional numbers both become doubles, so 1 and 1.0 in two declarations of an asset
// give the same value. Null becomes an empty DataValue. The recursion is bounded by the depth
// limit that PrescanText has applied to the text.
DataValue ToData(const Json& v) {
    switch (v.type()) {
        case Json::value_t::boolean:
            return DataValue::Bool(v.get<bool>());
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return DataValue::Number(v.get<double>());
        case Json::value_t::string:
            return DataValue::String(v.get<std::string>());
        case Json::value_t::array: {
            DataValue a = DataValue::Array();
            for (const Json& e : v) a.Push(ToData(e));
            return a;
        }
        case Json::value_t::object: {
            DataValue o = DataValue::Object();
            for (auto it = v.begin(); it != v.end(); ++it) o.Set(it.key(), ToData(it.value()));
            return o;
        }
        default:
            return DataValue();
    }
}

// A number that a float holds: anything that rounds to a finite float (the
// largest float, written in its shortest form, reads back a little above
// FLT_MAX as a double).
bool ToFloat(double d, float& out) {
    // This is halfway between FLT_MAX and 2^128; from here on a double would round to infinity.
    // The negated comparison also turns away NaN, for which "<" is false.
    static const double kLimit = (2.0 - std::ldexp(1.0, -24)) * std::ldexp(1.0, 127);
    if (!(std::fabs(d) < kLimit)) return false;
    out = std::fabs(d) > FLT_MAX ? (d > 0 ? FLT_MAX : -FLT_MAX) : static_cast<float>(d);
    return true;
}

bool IsRefKind(FieldKind k) {
    return k == FieldKind::ObjectRef || k == FieldKind::ComponentRef;
}

class Loader {
public:
    Loader(World& world, const SceneLoadOptions& options, const SceneFileSource& files)
        : world_(world), options_(options), limits_(options.limits), files_(files) {}

    SceneLoadResult Run(std::string_view text, const std::string& fileName);

private:
    // file points at sceneFile_ or at a Doc's path. Both stay in place for the whole load, so a
    // Ctx can be copied into the queue and used after the building method has returned.
    struct Ctx {
        const std::string* file;  // the file this node was written in
        GameObject* relRoot;      // what "./" means here (null outside templates and instances)
    };
    struct Doc {
        std::string path;
        Json root;
        bool ok = false;
        std::string readError;  // the file could not be read (reported at every use)
    };
    // A reference field waiting for its target. value points into the JSON tree, and topField with
    // serial tell whether the field has been written again since. For an array element, field is
    // the element and topField the array, so an outdated entry can be dropped without touching an
    // element that a resize may have moved.
    struct PendingRef {
        GameObject* owner;
        void* field;
        const FieldOps* ops;
        const FieldInfo* info;
        std::string label;
        const Json* value;
        Ctx ctx;
        const void* topField;
        uint32_t serial;
    };
    struct AssetEntry {
        // An index and not a pointer, because contents.assets can move its elements as it grows.
        size_t index;                           // into contents.assets
        std::unordered_set<std::string> files;  // files that declare it
    };

    void Problem(const std::string& file, const GameObject* at, std::string field, std::string message);
    void SyntaxProblem(const std::string& file, std::string_view text, size_t pos, std::string message);
    bool Parse(std::string_view text, const std::string& file, Json& out);
    void CheckKeys(const Json& node, std::initializer_list<const char*> allowed, const Ctx& ctx,
                   const GameObject* at, const std::string& prefix = {});
    void DeclareAssets(const std::string& file, const Json& section);
    Doc* LoadTemplateDoc(const Json& pathValue, const Ctx& ctx, const GameObject* at,
                         const std::string& field);
    GameObject* EnsureTemplate(const Json& pathValue, const Ctx& ctx, const GameObject* at,
                               const std::string& field);

    GameObject* BuildObject(const Json& node, Transform* parent, bool asTemplate, const Ctx& ctx, int depth,
                            bool fileRoot);
    GameObject* BuildInstance(const Json& node, Transform* parent, bool asTemplate, const Ctx& ctx, int depth,
                              bool fileRoot);
    bool ReadName(const Json& node, const Ctx& ctx, const GameObject* at, std::string& name);
    void ApplyObjectKeys(const Json& node, GameObject& go, const Ctx& ctx, int depth);
    void ApplyTransform(const Json& node, Transform& t, const Ctx& ctx);
    void AddComponentFrom(const Json& node, GameObject& go, const Ctx& ctx, size_t index);
    void SetComponentKeys(const Json& node, Component& c, const Ctx& ctx, bool skipType,
                          const char* typeKey = "type");
    void SetField(Component& c, const FieldInfo& f, const Json& value, const Ctx& ctx);
    void ParseValue(void* addr, const FieldOps& ops, const FieldInfo& info, const Json& v,
                    const std::string& label, const Ctx& ctx, GameObject& owner, const void* top,
                    uint32_t serial);
    bool ReadFloats(const Json& v, size_t n, float* out, const std::string& label, const Ctx& ctx,
                    const GameObject& owner, const char* what);
    void ApplyOverride(const std::string& key, const Json& value, GameObject& root, const Ctx& ctx,
                       int depth);

    GameObject* WalkPath(std::string_view path, const Ctx& ctx, std::string& error) const;
    void ResolvePending();
    Object* ResolveRef(const PendingRef& p);
    void CheckRequired();
    void CheckSiblings();
    void CheckSiblingList(const std::vector<GameObject*>& list, const GameObject* parent);

    World& world_;
    const SceneLoadOptions& options_;
    const SceneLimits& limits_;
    const SceneFileSource& files_;
    SceneLoadResult result_;
    std::string sceneFile_;
    // abort_ ends the building and is set at the object limit as well as at the problem limit.
    // capped_ is set only at the problem limit and closes the list, so problems can still be added
    // after the object limit has been hit.
    bool abort_ = false;
    bool capped_ = false;
    size_t objectCount_ = 0;
    uint32_t serialCounter_ = 0;
    // Keyed by normalized path. Each Doc is kept until the loader is gone, because Ctx and
    // PendingRef point into it.
    std::map<std::string, std::unique_ptr<Doc>> docs_;
    // Template objects made for reference fields, by file. Null means that the build is under way
    // or has failed.
    std::map<std::string, GameObject*> templateRoots_;
    // Paths of the templates being built around the current object, outermost first; BuildInstance
    // searches it for cycles.
    std::vector<std::string> instanceStack_;
    std::map<std::string, AssetEntry, std::less<>> assets_;
    std::vector<PendingRef> pending_;
    // The serial of the last write to each field, by the field's address. ResolvePending uses it
    // to drop overwritten references, and CheckRequired to see which fields were given at all.
    std::unordered_map<const void*, uint32_t> fieldSerial_;
    std::vector<std::pair<Component*, const std::string*>> createdComponents_;
    std::vector<GameObject*> created_;
    std::unordered_map<const GameObject*, const std::string*> objectFile_;
    std::vector<GameObject*> sceneRoots_;
};

// Once maxProblems are listed, the next call adds a closing notice in place of its own problem and
// stops the build, so the list holds at most maxProblems + 1 entries. With a limit of 2, the third
// call writes the notice and later calls do nothing.
void Loader::Problem(const std::string& file, const GameObject* at, std::string field, std::string message) {
    if (capped_) return;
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

void Loader::SyntaxProblem(const std::string& file, std::string_view text, size_t pos, std::string message) {
    if (capped_) return;
    size_t before = result_.problems.size();
    Problem(file, nullptr, {}, std::move(message));
    // Problem may have put the closing notice at the back instead of this message. The position
    // must be written only to the entry made for this call.
    if (result_.problems.size() == before || capped_) return;
    SceneProblem& p = result_.problems.back();
    LineColumn(text, pos, p.line, p.column);
}

// Returns true even when keys are given twice: the tree can still be used, so loading goes on to
// find more problems, and the ones already listed fail the load in the end. Size and nesting are
// checked first, so the parser works on bounded input.
bool Loader::Parse(std::string_view text, const std::string& file, Json& out) {
    if (text.size() > kMaxSceneFileBytes) {
        Problem(file, nullptr, {},
                "file is " + std::to_string(text.size()) + " bytes; the limit is " +
                    std::to_string(kMaxSceneFileBytes) + " bytes (8 MiB)");
        return false;
    }
    Prescan scan = PrescanText(text, limits_.maxDepth);
    if (scan.tooDeep) {
        SyntaxProblem(file, text, scan.deepAt,
                      "nesting deeper than " + std::to_string(limits_.maxDepth) + " levels");
        return false;
    }
    try {
        out = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/true,
                          /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        // The parser's text carries its own prefix and position; keep the reason.
        std::string what = e.what();
        size_t col = what.find("column ");
        size_t colon = col == std::string::npos ? std::string::npos : what.find(": ", col);
        std::string reason = colon == std::string::npos ? what : what.substr(colon + 2);
        // The parser counts bytes from 1, while LineColumn takes a position counted from 0.
        size_t pos = e.byte > 0 ? e.byte - 1 : 0;
        SyntaxProblem(file, text, pos, reason);
        return false;
    } catch (const Json::exception& e) {
        std::string what = e.what();
        size_t close = what.find("] ");
        Problem(file, nullptr, {}, close == std::string::npos ? what : what.substr(close + 2));
        return false;
    }
    // Positions are in order: count lines as we go instead of from the start.
    int line = 1;
    size_t lineStart = 0, scanned = 0;
    for (const auto& [pos, key] : scan.duplicates) {
        if (capped_) break;
        for (; scanned < pos; ++scanned)
            if (text[scanned] == '\n') {
                ++line;
                lineStart = scanned + 1;
            }
        Problem(file, nullptr, {}, "key \"" + std::string(key) + "\" is given twice in one object");
        // If Problem has just closed the list, the last entry is the closing notice, which has to
        // stay without a position.
        if (!capped_) {
            result_.problems.back().line = line;
            result_.problems.back().column = static_cast<int>(pos - lineStart) + 1;
        }
    }
    return true;
}

// Reports each key outside the allowed list and goes on, so one misspelt key does not hide others.
// prefix places the key in the message: "transform." and "size" give the field "transform.size".
void Loader::CheckKeys(const Json& node, std::initializer_list<const char*> allowed, const Ctx& ctx,
                       const GameObject* at, const std::string& prefix) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool known = false;
        for (const char* a : allowed)
            if (it.key() == a) known = true;
        if (!known) Problem(*ctx.file, at, prefix + it.key(), "unknown key");
    }
}

// ---- assets and templates ---------------------------------------------------

void Loader::DeclareAssets(const std::string& file, const Json& section) {
    // This has to run for a file before any of its objects are built, because ParseValue looks
    // asset names up at once instead of queueing them as it does references.
    if (!section.is_object()) {
        Problem(file, nullptr, "assets", "expected an object of named assets, got " + Describe(section));
        return;
    }
    for (auto it = section.begin(); it != section.end() && !abort_; ++it) {
        const std::string& name = it.key();
        const Json& decl = it.value();
        std::string field = "assets." + name;
        if (!decl.is_object()) {
            Problem(file, nullptr, field, "expected an object, got " + Describe(decl));
            continue;
        }
        auto kindIt = decl.find("kind");
        if (kindIt == decl.end() || !kindIt->is_string()) {
            Problem(file, nullptr, field, "an asset needs a \"kind\" text");
            continue;
        }
        const std::string kind = kindIt->get<std::string>();
        DataValue data = DataValue::Object();
        for (auto m = decl.begin(); m != decl.end(); ++m)
            if (m.key() != "kind") data.Set(m.key(), ToData(m.value()));
        // Asset names are shared by all files of one load. A second declaration with the same kind
        // and data reuses the first asset and adds its file to those that may use the name. A
        // different one is a problem, and the first declaration stays in force.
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
            if (built.asset) {
                built.asset->name = name;
                loaded.asset = std::move(built.asset);
            } else {
                Problem(file, nullptr, field,
                        built.error.empty() ? "the asset could not be made" : built.error);
            }
        } else {
            std::string known;
            for (const std::string& k : AssetRegistry::Kinds()) known += (known.empty() ? "" : ", ") + k;
            Problem(file, nullptr, field, "unknown asset kind '" + kind + "' (known: " + known + ")");
        }
        // The index is read before the push, so it is the new entry's place. An asset that could
        // not be made is listed too, with a null pointer, so that fields using it are not reported
        // as naming an undeclared asset.
        assets_.emplace(name, AssetEntry{result_.contents.assets.size(), {file}});
        result_.contents.assets.push_back(std::move(loaded));
    }
}

// Returns the parsed template, or null when it cannot be used. The first use reads and parses the
// file and declares its assets. Later uses find the cached Doc however the path was spelled,
// because the key is the normalized form.
Loader::Doc* Loader::LoadTemplateDoc(const Json& pathValue, const Ctx& ctx, const GameObject* at,
                                     const std::string& field) {
    if (!pathValue.is_string()) {
        Problem(*ctx.file, at, field, "expected a template file path, got " + Describe(pathValue));
        return nullptr;
    }
    Result<std::string> norm = NormalizeAssetPath(pathValue.get<std::string>());
    if (!norm) {
        Problem(*ctx.file, at, field, norm.Error());
        return nullptr;
    }
    auto it = docs_.find(*norm);
    if (it == docs_.end()) {
        auto doc = std::make_unique<Doc>();
        doc->path = *norm;
        Result<std::string> text = files_.Read(*norm);
        if (!text) {
            doc->readError = text.Error();
        } else if (Parse(*text, doc->path, doc->root)) {
            if (!doc->root.is_object())
                Problem(doc->path, nullptr, {},
                        "a template file holds one object, got " + Describe(doc->root));
            else
                doc->ok = true;
        }
        // Stored even when reading or parsing failed, so a broken file is not read again and its
        // syntax problems are listed once.
        it = docs_.emplace(*norm, std::move(doc)).first;
        Doc& d = *it->second;
        if (d.ok) {
            auto assets = d.root.find("assets");
            if (assets != d.root.end()) DeclareAssets(d.path, *assets);
        }
    }
    Doc& d = *it->second;
    if (!d.readError.empty()) Problem(*ctx.file, at, field, "template '" + d.path + "': " + d.readError);
    return d.ok ? &d : nullptr;
}

// Makes at most one template object per file, shared by all reference fields that name the file.
// BuildInstance, by contrast, builds a fresh copy of the objects at every use.
GameObject* Loader::EnsureTemplate(const Json& pathValue, const Ctx& ctx, const GameObject* at,
                                   const std::string& field) {
    Doc* doc = LoadTemplateDoc(pathValue, ctx, at, field);
    if (!doc) return nullptr;
    auto it = templateRoots_.find(doc->path);
    if (it != templateRoots_.end()) return it->second;
    // The null entry stays if the build fails, so a broken template is not built a second time.
    // BuildObject only queues the references inside the template; by the time they are resolved
    // the root is in the map, so a template can refer to itself.
    templateRoots_[doc->path] = nullptr;
    // A template made for a field stands on its own: only its own instances
    // can form a cycle with it.
    auto savedStack = std::move(instanceStack_);
    instanceStack_ = {doc->path};
    GameObject* root = BuildObject(doc->root, nullptr, true, Ctx{&doc->path, nullptr}, 1, true);
    instanceStack_ = std::move(savedStack);
    templateRoots_[doc->path] = root;
    if (root) result_.contents.templates.emplace_back(doc->path, Ref<GameObject>(root));
    return root;
}

// ---- objects ----------------------------------------------------------------

bool Loader::ReadName(const Json& node, const Ctx& ctx, const GameObject* at, std::string& name) {
    // Returns false for a missing name and for a bad one, and leaves name as it was in both cases.
    // Only the bad one is reported here, so a caller that needs a name has to report a missing one
    // itself.
    auto it = node.find("name");
    if (it == node.end()) return false;
    if (!it->is_string()) {
        Problem(*ctx.file, at, "name", "expected a text, got " + Describe(*it));
        return false;
    }
    std::string n = it->get<std::string>();
    // Paths are split at '/', and a component is named as "path:Type", so an object with either
    // character in its name could not be reached by a path.
    if (n.empty() || n.find('/') != std::string::npos || n.find(':') != std::string::npos) {
        Problem(*ctx.file, at, "name", "a name may not be empty or contain '/' or ':'");
        return false;
    }
    name = std::move(n);
    return true;
}

// Creates one object from its node, with everything below it. fileRoot marks the top object of a
// template file: it may carry "assets", and it becomes what "./" means below it. asTemplate
// selects CreateTemplate only where there is no parent. Null means that the node itself was
// refused; an object whose keys had problems is still returned, so that the rest of the scene gets
// checked.
GameObject* Loader::BuildObject(const Json& node, Transform* parent, bool asTemplate, const Ctx& ctx,
                                int depth, bool fileRoot) {
    if (abort_) return nullptr;
    const GameObject* parentGo = parent ? &parent->GetGameObject() : nullptr;
    if (!node.is_object()) {
        Problem(*ctx.file, parentGo, parent ? "children" : "objects",
                "expected an object, got " + Describe(node));
        return nullptr;
    }
    if (depth > limits_.maxDepth) {
        Problem(*ctx.file, parentGo, {},
                "objects nest deeper than " + std::to_string(limits_.maxDepth) + " levels");
        return nullptr;
    }
    if (node.contains("instance")) return BuildInstance(node, parent, asTemplate, ctx, depth, fileRoot);

    std::string name = "(unnamed)";
    // ReadName has already reported a bad name, so only a missing one is reported here. Either way
    // the object is built as "(unnamed)" and its contents are still checked.
    if (!ReadName(node, ctx, parentGo, name) && !node.contains("name"))
        Problem(*ctx.file, parentGo, "name", "an object needs a name");
    // Objects copied from templates count each time: a template of 10 objects placed 100 times
    // uses 1000 of the limit. This keeps a small file with nested templates from growing without
    // bound.
    if (++objectCount_ > limits_.maxObjects) {
        Problem(*ctx.file, parentGo, {}, "more than " + std::to_string(limits_.maxObjects) + " objects");
        abort_ = true;
        return nullptr;
    }
    GameObject& go =
        (asTemplate && !parent) ? world_.CreateTemplate(name) : world_.CreateGameObject(name, parent);
    created_.push_back(&go);
    objectFile_[&go] = ctx.file;
    if (fileRoot)
        CheckKeys(node, {"name", "tag", "active", "transform", "components", "children", "assets"}, ctx, &go);
    else
        CheckKeys(node, {"name", "tag", "active", "transform", "components", "children"}, ctx, &go);
    Ctx inner = ctx;
    if (fileRoot) inner.relRoot = &go;
    ApplyObjectKeys(node, go, inner, depth);
    return &go;
}

// Builds the template's own tree first and then lays the instance node over it: the name, the keys
// shared with plain objects, and last the overrides. In this order an instance's value replaces
// the template's, and an override can reach children that the instance node has added.
GameObject* Loader::BuildInstance(const Json& node, Transform* parent, bool asTemplate, const Ctx& ctx,
                                  int depth, bool fileRoot) {
    const GameObject* parentGo = parent ? &parent->GetGameObject() : nullptr;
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
    // If a.json places b.json and b.json places a.json again, the stack holds both paths and the
    // message shows "a.json -> b.json -> a.json". The chain starts at the first use of the
    // repeated file, so templates outside the cycle are left out.
    if (std::find(instanceStack_.begin(), instanceStack_.end(), doc->path) != instanceStack_.end()) {
        std::string chain;
        auto from = std::find(instanceStack_.begin(), instanceStack_.end(), doc->path);
        for (auto it = from; it != instanceStack_.end(); ++it) chain += *it + " -> ";
        Problem(*ctx.file, parentGo, "instance", "template cycle: " + chain + doc->path);
        return nullptr;
    }
    // depth is handed on unchanged to the template's root, so a chain of templates whose roots are
    // themselves instances never raises it. This separate limit bounds such a chain.
    if (instanceStack_.size() >= static_cast<size_t>(limits_.maxDepth)) {
        Problem(*ctx.file, parentGo, "instance",
                "templates nest deeper than " + std::to_string(limits_.maxDepth) + " levels");
        return nullptr;
    }
    instanceStack_.push_back(doc->path);
    // relRoot is null because BuildObject sets it to the template's own root. asTemplate is passed
    // on so that a template whose root is an instance still ends up being made with
    // CreateTemplate.
    GameObject* root = BuildObject(doc->root, parent, asTemplate, Ctx{&doc->path, nullptr}, depth, true);
    instanceStack_.pop_back();
    checkKeys(root ? root : parentGo);
    if (!root) return nullptr;
    // Everything written in the instance node belongs to the instance: "./"
    // paths there start at its root.
    Ctx here{ctx.file, root};
    std::string name;
    if (ReadName(node, ctx, parentGo, name)) root->SetName(name);
    // BuildObject recorded the template's file. The instance stands among the siblings of the file
    // that placed it, so a name clash has to be reported there.
    objectFile_[root] = ctx.file;
    ApplyObjectKeys(node, *root, here, depth);
    auto overrides = node.find("overrides");
    if (overrides != node.end()) {
        if (!overrides->is_object()) {
            Problem(*ctx.file, root, "overrides", "expected an object, got " + Describe(*overrides));
        } else {
            for (auto it = overrides->begin(); it != overrides->end() && !abort_; ++it)
                ApplyOverride(it.key(), it.value(), *root, here, depth);
        }
    }
    return root;
}

// Shared by plain objects, instances and overrides. An absent key changes nothing, so each layer
// replaces only what it names. Components and children are added to those already there. Unknown
// keys are not noticed here; callers check them with their own lists.
void Loader::ApplyObjectKeys(const Json& node, GameObject& go, const Ctx& ctx, int depth) {
    auto tag = node.find("tag");
    if (tag != node.end()) {
        if (tag->is_string())
            go.SetTag(tag->get<std::string>());
        else
            Problem(*ctx.file, &go, "tag", "expected a text, got " + Describe(*tag));
    }
    auto active = node.find("active");
    if (active != node.end()) {
        if (active->is_boolean())
            go.SetActive(active->get<bool>());
        else
            Problem(*ctx.file, &go, "active", "expected true or false, got " + Describe(*active));
    }
    auto transform = node.find("transform");
    if (transform != node.end()) ApplyTransform(*transform, go.GetTransform(), ctx);
    auto components = node.find("components");
    if (components != node.end()) {
        if (!components->is_array()) {
            Problem(*ctx.file, &go, "components", "expected an array, got " + Describe(*components));
        } else {
            for (size_t i = 0; i < components->size() && !abort_; ++i)
                AddComponentFrom((*components)[i], go, ctx, i);
        }
    }
    auto children = node.find("children");
    if (children != node.end()) {
        if (!children->is_array()) {
            Problem(*ctx.file, &go, "children", "expected an array, got " + Describe(*children));
        } else {
            for (const Json& child : *children) {
                if (abort_) break;
                BuildObject(child, &go.GetTransform(), go.IsTemplate(), ctx, depth + 1, false);
            }
        }
    }
}

// Reads exactly n numbers and reports one problem for the whole value. On failure out may be
// partly written: [1, "x", 3] sets only out[0]. Callers therefore use it only after true.
bool Loader::ReadFloats(const Json& v, size_t n, float* out, const std::string& label, const Ctx& ctx,
                        const GameObject& owner, const char* what) {
    bool ok = v.is_array() && v.size() == n;
    for (size_t i = 0; ok && i < n; ++i) ok = v[i].is_number() && ToFloat(v[i].get<double>(), out[i]);
    if (!ok) Problem(*ctx.file, &owner, label, std::string("expected ") + what + ", got " + Describe(v));
    return ok;
}

void Loader::ApplyTransform(const Json& node, Transform& t, const Ctx& ctx) {
    GameObject& go = t.GetGameObject();
    if (!node.is_object()) {
        Problem(*ctx.file, &go, "transform", "expected an object, got " + Describe(node));
        return;
    }
    CheckKeys(node, {"position", "rotation", "scale"}, ctx, &go, "transform.");
    float v[3];
    if (auto p = node.find("position"); p != node.end())
        if (ReadFloats(*p, 3, v, "transform.position", ctx, go, "[x, y, z]"))
            t.SetLocalPosition({v[0], v[1], v[2]});
    if (auto r = node.find("rotation"); r != node.end())
        if (ReadFloats(*r, 3, v, "transform.rotation", ctx, go, "Euler degrees [x, y, z]")) {
            t.SetLocalRotation(Quaternion::Euler(v[0], v[1], v[2]));
            // Different angles can give the same rotation, such as 10 and 370 degrees, so the
            // angles as written cannot be got back from the quaternion. Both are kept, under the
            // transform's address.
            result_.contents.rotations[&t] = {t.LocalRotation(), {v[0], v[1], v[2]}};
        }
    if (auto s = node.find("scale"); s != node.end())
        if (ReadFloats(*s, 3, v, "transform.scale", ctx, go, "[x, y, z]"))
            t.SetLocalScale({v[0], v[1], v[2]});
}

void Loader::AddComponentFrom(const Json& node, GameObject& go, const Ctx& ctx, size_t index) {
    std::string where = "components[" + std::to_string(index) + "]";
    if (!node.is_object()) {
        Problem(*ctx.file, &go, where, "expected an object, got " + Describe(node));
        return;
    }
    // The type is named by "type", or by "component" for a component that
    // has a field of its own called "type" (a zone's kind of action).
    auto componentIt = node.find("component");
    // When "component" is present, "type" is an ordinary field and is set with the others. A
    // "component" that is not a text is a problem even if a usable "type" stands beside it.
    const bool namedByComponent = componentIt != node.end();
    auto typeIt = namedByComponent ? componentIt : node.find("type");
    if (typeIt == node.end() || !typeIt->is_string()) {
        Problem(*ctx.file, &go, where,
                namedByComponent ? "\"component\" must be a type name" : "a component needs a \"type\" text");
        return;
    }
    const std::string typeName = typeIt->get<std::string>();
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
    // CheckRequired runs after the build, when ctx is gone, so the file to name in its problems is
    // kept with the component.
    createdComponents_.emplace_back(c, ctx.file);
    SetComponentKeys(node, *c, ctx, true, namedByComponent ? "component" : "type");
}

// An override passes skipType as false, because its component type comes from the override's key;
// "type" is then looked up as a field. "enabled" is taken before the field lookup, so a registered
// field of that name would not be reached.
void Loader::SetComponentKeys(const Json& node, Component& c, const Ctx& ctx, bool skipType,
                              const char* typeKey) {
    const ComponentType& type = c.Type();
    for (auto it = node.begin(); it != node.end() && !abort_; ++it) {
        const std::string& key = it.key();
        if (skipType && key == typeKey) continue;
        if (key == "enabled") {
            if (it->is_boolean())
                c.SetEnabled(it->get<bool>());
            else
                Problem(*ctx.file, &c.GetGameObject(), type.name + ".enabled",
                        "expected true or false, got " + Describe(*it));
            continue;
        }
        const FieldInfo* f = type.FindField(key);
        if (!f) {
            Problem(*ctx.file, &c.GetGameObject(), type.name + "." + key,
                    type.name + " has no field '" + key + "'");
            continue;
        }
        SetField(c, *f, it.value(), ctx);
    }
}

// Each write, from the object's own node or from an override, gets a new serial, which outdates
// any reference queued for the same field before. The address is recorded even if the value is
// then refused: ParseValue reports that, and CheckRequired adds no second problem.
void Loader::SetField(Component& c, const FieldInfo& f, const Json& value, const Ctx& ctx) {
    void* addr = f.address(&c);
    uint32_t serial = ++serialCounter_;
    fieldSerial_[addr] = serial;
    ParseValue(addr, *f.ops, f, value, c.Type().name + "." + f.name, ctx, c.GetGameObject(), addr, serial);
}

// Writes one value or reports why it cannot. addr, ops and label belong to the value at hand,
// which in a recursive call is an array element. info, top and serial stay those of the whole
// field, so its range and enum names hold for each element. A refused value is not written, so the
// field keeps what it held.
void Loader::ParseValue(void* addr, const FieldOps& ops, const FieldInfo& info, const Json& v,
                        const std::string& label, const Ctx& ctx, GameObject& owner, const void* top,
                        uint32_t serial) {
    auto typeProblem = [&](const std::string& expected) {
        Problem(*ctx.file, &owner, label, "expected " + expected + ", got " + Describe(v));
    };
    auto rangeOk = [&](double d) {
        if (!info.hasRange || (d >= info.minValue && d <= info.maxValue)) return true;
        Problem(*ctx.file, &owner, label,
                FormatNumber(d) + " is out of range " + FormatNumber(info.minValue) + " to " +
                    FormatNumber(info.maxValue));
        return false;
    };
    switch (ops.kind) {
        case FieldKind::Bool:
            if (!v.is_boolean()) return typeProblem("true or false");
            *static_cast<bool*>(addr) = v.get<bool>();
            return;
        case FieldKind::Int: {
            if (!v.is_number()) return typeProblem("a whole number");
            double d = v.get<double>();
            // 3 and 3.0 both pass, while 3.5 is refused. The bounds of int are tested before the
            // cast, because converting a double outside them is undefined.
            if (d != std::floor(d)) return typeProblem("a whole number");
            if (d < INT_MIN || d > INT_MAX) {
                Problem(*ctx.file, &owner, label, FormatNumber(d) + " is too large for a whole-number field");
                return;
            }
            if (rangeOk(d)) ops.setInt(addr, static_cast<int>(d));
            return;
        }
        case FieldKind::Float: {
            if (!v.is_number()) return typeProblem("a number");
            double d = v.get<double>();
            float f = 0;
            if (!ToFloat(d, f)) {
                Problem(*ctx.file, &owner, label, FormatNumber(d) + " is too large for a number field");
                return;
            }
            // The range is tested on the number as written, not on the float: 0.1 becomes about
            // 0.1000000015 as a float and would fail a range that ends at 0.1.
            if (rangeOk(d)) *static_cast<float*>(addr) = f;
            return;
        }
        case FieldKind::String:
            if (!v.is_string()) return typeProblem("a text");
            *static_cast<std::string*>(addr) = v.get<std::string>();
            return;
        case FieldKind::Vector2: {
            float f[2];
            if (ReadFloats(v, 2, f, label, ctx, owner, "[x, y]")) *static_cast<Vector2*>(addr) = {f[0], f[1]};
            return;
        }
        case FieldKind::Vector3: {
            float f[3];
            if (ReadFloats(v, 3, f, label, ctx, owner, "[x, y, z]"))
                *static_cast<Vector3*>(addr) = {f[0], f[1], f[2]};
            return;
        }
        case FieldKind::Quaternion: {
            float f[3];
            if (ReadFloats(v, 3, f, label, ctx, owner, "Euler degrees [x, y, z]")) {
                Quaternion q = Quaternion::Euler(f[0], f[1], f[2]);
                *static_cast<Quaternion*>(addr) = q;
                result_.contents.rotations[addr] = {q, {f[0], f[1], f[2]}};
            }
            return;
        }
        case FieldKind::Color: {
            const char* expected = "a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
            if (v.is_string()) {
                auto c = scene_format::ParseHexColor(v.get_ref<const std::string&>());
                if (!c) return typeProblem(expected);
                *static_cast<Color*>(addr) = *c;
                return;
            }
            // Three numbers leave alpha at full: [1, 0, 0] is stored as (1, 0, 0, 1). Anything
            // else goes to the read of four numbers, which reports a wrong length or kind.
            float f[4] = {1, 1, 1, 1};
            if (v.is_array() && v.size() == 3) {
                if (ReadFloats(v, 3, f, label, ctx, owner, expected))
                    *static_cast<Color*>(addr) = {f[0], f[1], f[2], 1.0f};
                return;
            }
            if (ReadFloats(v, 4, f, label, ctx, owner, expected))
                *static_cast<Color*>(addr) = {f[0], f[1], f[2], f[3]};
            return;
        }
        case FieldKind::Enum: {
            const auto& names = info.enumNames;
            if (v.is_string()) {
                const std::string& s = v.get_ref<const std::string&>();
                // The number stored is the name's place in the list. With the names Capsule and
                // Box, both "Box" and 1 store 1, and 2 is reported as out of range 0 to 1.
                for (size_t i = 0; i < names.size(); ++i)
                    if (names[i] == s) {
                        ops.setInt(addr, static_cast<int>(i));
                        return;
                    }
                std::string list;
                for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
                Problem(*ctx.file, &owner, label,
                        "'" + s + "' is not one of " + (list.empty() ? "(no names)" : list));
                return;
            }
            if (!v.is_number()) return typeProblem("a name or a whole number");
            double d = v.get<double>();
            if (d != std::floor(d)) return typeProblem("a name or a whole number");
            // A field without names skips this test and takes any whole number that fits an int
            // and the field's range.
            if (!names.empty() && (d < 0 || d >= static_cast<double>(names.size()))) {
                Problem(*ctx.file, &owner, label,
                        FormatNumber(d) + " is out of range 0 to " + std::to_string(names.size() - 1));
                return;
            }
            if (d < INT_MIN || d > INT_MAX) {
                Problem(*ctx.file, &owner, label, FormatNumber(d) + " is too large for a whole-number field");
                return;
            }
            if (rangeOk(d)) ops.setInt(addr, static_cast<int>(d));
            return;
        }
        case FieldKind::Curve: {
            const char* expected = "a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}";
            if (!v.is_object() || !v.contains("keys") || !v["keys"].is_array() || v.size() != 1)
                return typeProblem(expected);
            const Json& keys = v["keys"];
            if (keys.size() > limits_.maxArrayElements) {
                Problem(*ctx.file, &owner, label,
                        "curve has " + std::to_string(keys.size()) + " keys; the limit is " +
                            std::to_string(limits_.maxArrayElements));
                return;
            }
            // The keys are gathered in a local curve, so a bad key in the middle leaves the
            // field's own curve untouched.
            AnimationCurve curve;
            for (size_t i = 0; i < keys.size(); ++i) {
                const Json& k = keys[i];
                float f[4] = {0, 0, 0, 0};
                std::string keyLabel = label + ".keys[" + std::to_string(i) + "]";
                // Two numbers leave the tangents at 0: [0, 5] becomes time 0, value 5, in 0, out
                // 0. Every other shape is read as four numbers and reported if it is not.
                size_t n = k.is_array() && k.size() == 2 ? 2 : 4;
                if (!ReadFloats(k, n, f, keyLabel, ctx, owner, "[time, value] or [time, value, in, out]"))
                    return;
                // Equal times are allowed and only a step back is refused: 0, 1, 1 passes and 0,
                // 2, 1 does not.
                if (!curve.keys.empty() && f[0] < curve.keys.back().time) {
                    Problem(*ctx.file, &owner, keyLabel, "curve keys must be in time order");
                    return;
                }
                curve.keys.push_back({f[0], f[1], f[2], f[3]});
            }
            *static_cast<AnimationCurve*>(addr) = std::move(curve);
            return;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            if (v.is_null()) {
                if (!info.optional) {
                    Problem(*ctx.file, &owner, label, "this reference may not be empty");
                    return;
                }
                ops.setRef(addr, nullptr);
                return;
            }
            if (!v.is_string() && !(v.is_object() && v.contains("template")))
                return typeProblem("a path, {\"template\": file} or null");
            // The field is cleared first, so that a reference that fails to resolve does not leave
            // the target of an earlier layer in place. The path is not followed yet, because its
            // target may stand later in the file.
            ops.setRef(addr, nullptr);
            pending_.push_back({&owner, addr, &ops, &info, label, &v, ctx, top, serial});
            return;
        case FieldKind::Asset: {
            if (v.is_null()) {
                if (!info.optional) {
                    Problem(*ctx.file, &owner, label, "this asset may not be empty");
                    return;
                }
                ops.setAsset(addr, nullptr);
                return;
            }
            if (!v.is_string()) return typeProblem("an asset name or null");
            const std::string& name = v.get_ref<const std::string&>();
            auto it = assets_.find(name);
            // A name counts only if it is declared in the file that uses it or in the scene. A
            // declaration in some other template is not enough, even though the asset itself
            // exists.
            if (it == assets_.end() ||
                (!it->second.files.count(*ctx.file) && !it->second.files.count(sceneFile_))) {
                Problem(*ctx.file, &owner, label,
                        "asset '" + name + "' is not declared in this file or the scene");
                return;
            }
            const LoadedAsset& a = result_.contents.assets[it->second.index];
            if (!a.asset) return;  // its declaration was reported already
            if (ops.assetKind && a.kind != ops.assetKind) {
                Problem(*ctx.file, &owner, label,
                        "asset '" + name + "' is a " + a.kind + ", not a " + std::string(ops.assetKind));
                return;
            }
            if (!ops.setAsset(addr, a.asset))
                Problem(*ctx.file, &owner, label, "asset '" + name + "' has the wrong type for this field");
            return;
        }
        case FieldKind::Array: {
            if (!v.is_array()) return typeProblem("an array");
            if (v.size() > limits_.maxArrayElements) {
                Problem(*ctx.file, &owner, label,
                        "array has " + std::to_string(v.size()) + " elements; the limit is " +
                            std::to_string(limits_.maxArrayElements));
                return;
            }
            // An array is replaced as a whole: an override with 2 elements on an array of 5 leaves
            // 2. All elements share top and serial, so writing the array again outdates every
            // reference queued for its elements.
            ops.resize(addr, v.size());
            for (size_t i = 0; i < v.size() && !abort_; ++i)
                ParseValue(ops.at(addr, i), *ops.element, info, v[i], label + "[" + std::to_string(i) + "]",
                           ctx, owner, top, serial);
            return;
        }
    }
}

// The key is "path:Type", and either part may be left out. "Gate/Lamp:Light" sets fields of the
// Light component on the object at Gate/Lamp, ":Light" does so on the instance's root, and "Gate"
// sets object keys such as "active".
void Loader::ApplyOverride(const std::string& key, const Json& value, GameObject& root, const Ctx& ctx,
                           int depth) {
    std::string field = "overrides." + key;
    size_t colon = key.rfind(':');
    std::string pathPart = colon == std::string::npos ? key : key.substr(0, colon);
    std::string typePart = colon == std::string::npos ? std::string() : key.substr(colon + 1);
    GameObject* target = &root;
    if (!pathPart.empty() && pathPart != ".") {
        // WalkPath starts at the instance's root only for paths that begin with "./", so "Gate"
        // and "./Gate" come to mean the same.
        std::string rel = pathPart.rfind("./", 0) == 0 ? pathPart : "./" + pathPart;
        std::string error;
        target = WalkPath(rel, ctx, error);
        if (!target) {
            Problem(*ctx.file, &root, field, "'" + pathPart + "' resolves to nothing: " + error);
            return;
        }
    }
    if (!value.is_object()) {
        Problem(*ctx.file, target, field, "expected an object, got " + Describe(value));
        return;
    }
    // "name" is not among the allowed keys, so an override cannot rename an object that other
    // paths refer to.
    if (typePart.empty()) {
        CheckKeys(value, {"tag", "active", "transform", "components", "children"}, ctx, target, field + ".");
        ApplyObjectKeys(value, *target, ctx, depth + 1);
        return;
    }
    const ComponentType* type = ComponentRegistry::Find(typePart);
    if (!type) {
        Problem(*ctx.file, target, field, "unknown component type '" + typePart + "'");
        return;
    }
    Component* c = target->GetComponent(*type);
    if (!c) {
        Problem(*ctx.file, target, field, target->Path() + " has no " + typePart + " component");
        return;
    }
    SetComponentKeys(value, *c, ctx, false);
}

// ---- references -------------------------------------------------------------

GameObject* Loader::WalkPath(std::string_view path, const Ctx& ctx, std::string& error) const {
    // Follows names down from ctx.relRoot for "./" paths, or from a root object for "/" paths:
    // "/Park/Gate" finds the root "Park" and then its child "Gate". It only fills error and adds
    // no problem, so that each caller can word the message for its own field.
    GameObject* at = nullptr;
    std::string_view rest;
    if (path.rfind("./", 0) == 0 || path == ".") {
        if (!ctx.relRoot) {
            error = "'./' paths work only inside a template or an instance";
            return nullptr;
        }
        at = ctx.relRoot;
        rest = path.size() > 2 ? path.substr(2) : std::string_view();
    } else if (!path.empty() && path[0] == '/') {
        std::string_view p = path.substr(1);
        size_t slash = p.find('/');
        std::string_view rootName = p.substr(0, slash);
        int count = 0;
        // This searches the world's roots and not sceneRoots_, so an object that was in the world
        // before the load can be found, and can also make a path ambiguous. All matches are
        // counted, because taking the first would make the target depend on the order of the
        // roots.
        for (GameObject* r : world_.Roots())
            if (r && !r->IsDestroyPending() && r->Name() == rootName) {
                if (!at) at = r;
                ++count;
            }
        if (count == 0) {
            error = "there is no root object '" + std::string(rootName) + "'";
            return nullptr;
        }
        if (count > 1) {
            error = std::to_string(count) + " root objects are named '" + std::string(rootName) +
                    "'; the path is ambiguous";
            return nullptr;
        }
        rest = slash == std::string_view::npos ? std::string_view() : p.substr(slash + 1);
    } else {
        error = "a path starts with '/' (in the scene) or './' (inside a template or an instance)";
        return nullptr;
    }
    while (!rest.empty()) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        // "Gate//Lamp" and "Gate/./Lamp" therefore mean the same as "Gate/Lamp". ".." has no
        // special meaning and is looked up as a child's name.
        if (part.empty() || part == ".") continue;
        GameObject* next = nullptr;
        int count = 0;
        for (Transform* child : at->GetTransform().Children()) {
            GameObject& c = child->GetGameObject();
            if (!c.IsDestroyPending() && c.Name() == part) {
                if (!next) next = &c;
                ++count;
            }
        }
        if (count == 0) {
            error = at->Path() + " has no child '" + std::string(part) + "'";
            return nullptr;
        }
        if (count > 1) {
            error = at->Path() + " has " + std::to_string(count) + " children named '" + std::string(part) +
                    "'; the path is ambiguous";
            return nullptr;
        }
        at = next;
    }
    return at;
}

// Returns the object or component that a queued reference names, or null after reporting a
// problem. The value is a text "path" or "path:Type", or an object with "template" and perhaps
// "component"; ParseValue lets nothing else into the queue.
Object* Loader::ResolveRef(const PendingRef& p) {
    const Json& v = *p.value;
    const std::string& file = *p.ctx.file;
    GameObject* go = nullptr;
    std::string typeName;
    std::string shown;
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        shown = s;
        size_t colon = s.rfind(':');
        if (colon != std::string::npos) {
            if (p.ops->kind == FieldKind::ObjectRef) {
                Problem(file, p.owner, p.label,
                        "an object reference names no component; drop ':" + s.substr(colon + 1) + "'");
                return nullptr;
            }
            typeName = s.substr(colon + 1);
            // For "/Park/Gate:Door" typeName is "Door" and s is cut to "/Park/Gate", while shown
            // keeps the full text for messages.
            s.resize(colon);
        }
        std::string error;
        go = WalkPath(s, p.ctx, error);
        if (!go) {
            Problem(file, p.owner, p.label, "'" + shown + "' resolves to nothing: " + error);
            return nullptr;
        }
    } else {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it.key() != "template" && it.key() != "component")
                Problem(file, p.owner, p.label + "." + it.key(), "unknown key");
        auto comp = v.find("component");
        if (comp != v.end()) {
            if (p.ops->kind == FieldKind::ObjectRef || !comp->is_string()) {
                Problem(file, p.owner, p.label + ".component",
                        p.ops->kind == FieldKind::ObjectRef ? "an object reference names no component"
                                                            : "expected a component type name");
                return nullptr;
            }
            typeName = comp->get<std::string>();
        }
        go = EnsureTemplate(v["template"], p.ctx, p.owner, p.label);
        if (!go) return nullptr;
        // EnsureTemplate returns an object only when "template" is a text, so reading it as a
        // string here cannot throw.
        shown = "template " + v["template"].get<std::string>();
    }
    if (p.ops->kind == FieldKind::ObjectRef) return go;
    // Without a type name the field's own type is looked for. A named type must be that type or
    // derive from it, which lets a file point at one particular derived component.
    const ComponentType* want = p.ops->refType();
    const ComponentType* type = want;
    if (!typeName.empty()) {
        type = ComponentRegistry::Find(typeName);
        if (!type) {
            Problem(file, p.owner, p.label, "unknown component type '" + typeName + "'");
            return nullptr;
        }
        if (!type->IsA(*want)) {
            Problem(file, p.owner, p.label, typeName + " is not a " + want->name);
            return nullptr;
        }
    }
    Component* c = go->GetComponent(*type);
    if (!c) {
        Problem(file, p.owner, p.label, go->Path() + " has no " + type->name + " component");
        return nullptr;
    }
    return c;
}

void Loader::ResolvePending() {
    // Resolving may load templates, which add more references to resolve.
    for (size_t i = 0; i < pending_.size() && !abort_; ++i) {
        // A copy, because ResolveRef can build a template, which pushes to pending_ and may move
        // its elements.
        PendingRef p = pending_[i];
        // The test comes before any use of p.field: if the array was resized by a later write, the
        // address of an old element may no longer be valid.
        if (fieldSerial_[p.topField] != p.serial) continue;  // the field was set again later
        Object* target = ResolveRef(p);
        if (target && !p.ops->setRef(p.field, target))
            Problem(*p.ctx.file, p.owner, p.label, "the target has the wrong type for this field");
    }
}

// Runs when all instances and overrides have been applied, so an override can fill a reference
// that its template leaves open. Only single references and assets are looked at; an array field
// is not required to be given.
void Loader::CheckRequired() {
    std::vector<const FieldInfo*> fields;
    for (auto& [c, file] : createdComponents_) {
        fields.clear();
        c->Type().CollectFields(fields);
        for (const FieldInfo* f : fields) {
            FieldKind k = f->Kind();
            if (f->optional || !(IsRefKind(k) || k == FieldKind::Asset)) continue;
            // It is enough that the field was given: a null or an unresolved value has already
            // been reported on its own.
            if (!fieldSerial_.count(f->Address(c)))
                Problem(*file, &c->GetGameObject(), c->Type().name + "." + f->name,
                        "a required reference is not set");
        }
    }
}

void Loader::CheckSiblingList(const std::vector<GameObject*>& list, const GameObject* parent) {
    std::unordered_map<std::string_view, int> seen;
    for (GameObject* go : list) {
        // Reports when the second of a name turns up and not again for the third, so three
        // siblings named "Bench" give one problem, placed at the second.
        if (++seen[go->Name()] != 2) continue;
        auto fileIt = objectFile_.find(go);
        const std::string& file = fileIt != objectFile_.end() ? *fileIt->second : sceneFile_;
        std::string where = parent ? "another child of " + parent->Path() : "another root object";
        Problem(file, go, "name", where + " is named '" + go->Name() + "'; sibling names must be unique");
    }
}

// Uses sceneRoots_, so objects that were in the world before the load do not clash with the
// scene's roots. created_ also holds the objects inside templates and instances, so their children
// are checked as well.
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

// Performs one load. A Loader serves for a single Run, since its maps, queue and counters keep the
// state of that load and result_ is moved out at the end. There is no early return, because each
// BeginConstruction has to be matched by the EndConstruction below; a new exit must keep this
// pairing.
SceneLoadResult Loader::Run(std::string_view text, const std::string& fileName) {
    sceneFile_ = fileName;
    world_.BeginConstruction();
    Json root;
    if (Parse(text, sceneFile_, root)) {
        Ctx ctx{&sceneFile_, nullptr};
        if (!root.is_object()) {
            Problem(sceneFile_, nullptr, {},
                    "a scene file holds an object with \"objects\", got " + Describe(root));
        } else {
            CheckKeys(root, {"assets", "objects"}, ctx, nullptr);
            // Assets come first wherever they stand in the file, because asset fields are looked
            // up while the objects are being built.
            if (auto assets = root.find("assets"); assets != root.end()) DeclareAssets(sceneFile_, *assets);
            auto objects = root.find("objects");
            if (objects == root.end() || !objects->is_array()) {
                Problem(sceneFile_, nullptr, "objects", "a scene needs an \"objects\" array");
            } else {
                for (const Json& node : *objects) {
                    if (abort_) break;
                    if (GameObject* go = BuildObject(node, nullptr, false, ctx, 1, false))
                        sceneRoots_.push_back(go);
                }
            }
            // CheckRequired has to follow this step, because resolving can build templates that
            // bring new components. After an abort both checks are skipped, since a scene that is
            // only partly built would show fields as unset that were simply not reached.
            ResolvePending();
            if (!abort_) CheckRequired();
            if (!abort_ && options_.uniqueSiblingNames) CheckSiblings();
        }
    }
    // The roots are handed out only here, so a caller sees either the whole scene or no roots.
    if (result_.problems.empty()) {
        for (GameObject* go : sceneRoots_) result_.contents.roots.emplace_back(go);
    } else {
        // Nothing of a faulty scene may run: no Awake, no frame.
        for (GameObject* go : sceneRoots_) {
            go->SetActive(false);
            world_.Destroy(*go);
        }
        // Template objects do not hang below the scene's roots, so destroying those does not reach
        // them. The rotations are keyed by addresses inside objects that are now destroyed, so
        // they have to go as well.
        for (auto& [path, root] : result_.contents.templates)
            if (root) world_.Destroy(*root);
        result_.contents.templates.clear();
        result_.contents.rotations.clear();
    }
    world_.EndConstruction();
    return std::move(result_);
}

// Chooses the folder that template paths start from when none is given: "assets/scenes/park.json"
// gives "assets", "levels/park.json" gives "levels", and "park.json" alone gives ".".
std::string DefaultAssetsRoot(const std::string& file) {
    fs::path dir = fs::path(file).parent_path();
    if (dir.filename() == "scenes") dir = dir.parent_path();
    return dir.empty() ? std::string(".") : dir.string();
}

}  // namespace

// Uses the caller's file source if there is one, else a disk source on the given or default assets
// folder. The Loader keeps only a reference to the source, so disk has to be a local that outlives
// it. fileName labels problems and gives the default folder; it is not opened here.
SceneLoadResult LoadSceneText(World& world, std::string_view text, const std::string& fileName,
                              const SceneLoadOptions& options) {
    if (options.files) return Loader(world, options, *options.files).Run(text, fileName);
    DiskFileSource disk(options.assetsRoot.empty() ? DefaultAssetsRoot(fileName) : options.assetsRoot);
    return Loader(world, options, disk).Run(text, fileName);
}

// A file that cannot be read gives a result with one problem, before the world is touched. With
// options.files the path is normalized like a template's. On disk it is opened as given, and the
// assets folder applies only to the templates the scene names.
SceneLoadResult LoadScene(World& world, const std::string& file, const SceneLoadOptions& options) {
    std::string name = file;
    Result<std::string> text = Result<std::string>::Fail("");
    if (options.files) {
        Result<std::string> norm = NormalizeAssetPath(file);
        // The assignment inside the call makes name the normalized path, so later problems show
        // the name the source knows the file by. If normalizing fails, its error is passed on as
        // the read error.
        text = norm ? options.files->Read(name = *norm) : norm;
    } else {
        text = DiskFileSource::ReadFile(file);
    }
    if (!text) {
        SceneLoadResult r;
        r.problems.push_back({file, {}, {}, text.Error(), 0, 0});
        return r;
    }
    return LoadSceneText(world, *text, name, options);
}

// Does a full load, templates and assets included, into a world of its own that is then discarded.
// The problems hold only texts and numbers, so they can outlive that world.
std::vector<SceneProblem> CheckSceneFile(const std::string& file, const SceneLoadOptions& options) {
    World scratch;
    return LoadScene(scratch, file, options).problems;
}

}  // namespace engine
