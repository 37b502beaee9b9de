#pragma once
// The scene loader's own parts, shared by its source files and by nothing
// else. The loader works on the neutral DataValue tree; only SceneText.cpp
// knows the JSON parser that makes it.
//   SceneLoader.cpp      the load itself: objects, components, fields, checks
//   SceneText.cpp        reading the JSON text: limits, syntax, positions
//   SceneValues.cpp      field values by kind (numbers, vectors, colours...)
//   SceneReferences.cpp  object paths and the references resolved after the build
//   SceneTemplates.cpp   template files, instances, overrides and assets
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/runtime/Result.h"
#include "runtime/ComponentRegistry.h"
#include "scenefile/DataValue.h"
#include "scenefile/SceneLoader.h"

namespace engine::scene_load {

// "a number", "an array"... for "expected X, got Y" problems.
std::string Describe(const DataValue& v);

// What one read of the raw text finds before the parser sees it (see
// PrescanText).
struct Prescan {
    // The first thing that stops the load before the parser sees it, and
    // where it stands; empty when there is none.
    std::string problem;
    size_t problemAt = 0;
    std::vector<std::pair<size_t, std::string_view>> duplicates;  // position, key
};
// Finds what the parser must never see: a bracket that opens a level deeper
// than the limit (a hostile nesting), an object with more keys than the
// limit (the parser's ordered objects take time in the square of their
// size), a number too large for any number type (the parser would refuse it
// without saying where). Also finds every key written twice in one object
// (the parser would keep the last silently). Skips texts and comments.
Prescan PrescanText(std::string_view text, const SceneLimits& limits);

// 1-based line and column of a byte position.
void LineColumn(std::string_view text, size_t pos, int& line, int& column);

// A number that a float holds: anything that rounds to a finite float (the
// largest float, written in its shortest form, reads back a little above
// FLT_MAX as a double).
bool ToFloat(double d, float& out);

inline bool IsRefKind(FieldKind k) {
    return k == FieldKind::ObjectRef || k == FieldKind::ComponentRef;
}

class Loader {
public:
    Loader(World& world, const SceneLoadOptions& options, const SceneFileSource& files)
        : world_(world), options_(options), limits_(options.limits), files_(files) {}

    SceneLoadResult Run(std::string_view text, const std::string& fileName);

private:
    struct Ctx {
        const std::string* file;  // the file this node was written in
        GameObject* relRoot;      // what "./" means here (null outside templates and instances)
    };
    struct Doc {
        std::string path;
        DataValue root;
        bool ok = false;
        std::string readError;  // the file could not be read (reported at every use)
    };
    // Where a value is being written: named in problems, and kept with a
    // reference that is resolved after the build.
    struct ValueSite {
        const std::string& label;  // "RideManager.seats[2]"
        const Ctx& ctx;
        GameObject& owner;
        const void* topField;  // the component field the value belongs to
        uint32_t serial;       // which setting of that field (a later one wins)
    };
    struct PendingRef {
        GameObject* owner;
        void* field;
        const FieldOps* ops;
        const FieldInfo* info;
        std::string label;
        const DataValue* value;
        Ctx ctx;
        const void* topField;
        uint32_t serial;
    };
    struct AssetEntry {
        size_t index;                           // into contents.assets
        std::unordered_set<std::string> files;  // files that declare it
    };

    // SceneLoader.cpp
    void Problem(const std::string& file, const GameObject* at, std::string field, std::string message);
    void CheckKeys(const DataValue& node, std::initializer_list<const char*> allowed, const Ctx& ctx,
                   const GameObject* at, const std::string& prefix = {});
    GameObject* BuildObject(const DataValue& node, Transform* parent, bool asTemplate, const Ctx& ctx,
                            int depth, bool fileRoot);
    bool ReadName(const DataValue& node, const Ctx& ctx, const GameObject* at, std::string& name);
    void ApplyObjectKeys(const DataValue& node, GameObject& go, const Ctx& ctx, int depth);
    void ApplyTransform(const DataValue& node, Transform& t, const Ctx& ctx);
    void AddComponentFrom(const DataValue& node, GameObject& go, const Ctx& ctx, size_t index);
    void SetComponentKeys(const DataValue& node, Component& c, const Ctx& ctx, bool skipType,
                          const char* typeKey = "type");
    void SetField(Component& c, const FieldInfo& f, const DataValue& value, const Ctx& ctx);
    void CheckSiblings();
    void CheckSiblingList(const std::vector<GameObject*>& list, const GameObject* parent);

    // SceneText.cpp
    void SyntaxProblem(const std::string& file, std::string_view text, size_t pos, std::string message);
    bool Parse(std::string_view text, const std::string& file, DataValue& out);

    // SceneValues.cpp
    void ParseValue(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                    const ValueSite& site);
    void TypeProblem(const DataValue& v, const ValueSite& site, const std::string& expected);
    bool InRange(double d, const FieldInfo& info, const ValueSite& site);
    bool ReadFloats(const DataValue& v, size_t n, float* out, const std::string& label, const Ctx& ctx,
                    const GameObject& owner, const char* what);
    void ReadWhole(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                   const ValueSite& site);
    void ReadNumber(void* addr, const FieldInfo& info, const DataValue& v, const ValueSite& site);
    void ReadRotation(void* addr, const DataValue& v, const ValueSite& site);
    void ReadColor(void* addr, const DataValue& v, const ValueSite& site);
    void ReadEnum(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                  const ValueSite& site);
    void ReadCurve(void* addr, const DataValue& v, const ValueSite& site);
    void ReadArray(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                   const ValueSite& site);

    // SceneReferences.cpp
    void ReadReference(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                       const ValueSite& site);
    Result<GameObject*> WalkPath(std::string_view path, const Ctx& ctx) const;
    void ResolvePending();
    Object* ResolveRef(const PendingRef& p);
    void CheckRequired();

    // SceneTemplates.cpp
    void DeclareAssets(const std::string& file, const DataValue& section);
    void ReadAsset(void* addr, const FieldOps& ops, const FieldInfo& info, const DataValue& v,
                   const ValueSite& site);
    Doc* LoadTemplateDoc(const DataValue& pathValue, const Ctx& ctx, const GameObject* at,
                         const std::string& field);
    GameObject* EnsureTemplate(const DataValue& pathValue, const Ctx& ctx, const GameObject* at,
                               const std::string& field);
    GameObject* BuildInstance(const DataValue& node, Transform* parent, bool asTemplate, const Ctx& ctx,
                              int depth, bool fileRoot);
    void ApplyOverride(const std::string& key, const DataValue& value, GameObject& root, const Ctx& ctx,
                       int depth);

    World& world_;
    const SceneLoadOptions& options_;
    const SceneLimits& limits_;
    const SceneFileSource& files_;
    SceneLoadResult result_;
    std::string sceneFile_;
    bool abort_ = false;
    bool capped_ = false;
    size_t objectCount_ = 0;
    uint32_t serialCounter_ = 0;
    std::map<std::string, std::unique_ptr<Doc>> docs_;
    std::map<std::string, GameObject*> templateRoots_;
    std::vector<std::string> instanceStack_;
    std::map<std::string, AssetEntry, std::less<>> assets_;
    std::vector<PendingRef> pending_;
    std::unordered_map<const void*, uint32_t> fieldSerial_;
    std::vector<std::pair<Component*, const std::string*>> createdComponents_;
    std::vector<GameObject*> created_;
    std::unordered_map<const GameObject*, const std::string*> objectFile_;
    std::vector<GameObject*> sceneRoots_;
};

}  // namespace engine::scene_load
