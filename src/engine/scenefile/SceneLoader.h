#pragma once
// Loads a scene file (and the templates and assets it names) into a world,
// checking everything before the first frame. Every problem found is
// collected, not just the first; a scene with problems is left inactive so
// that nothing of it runs. The file format is described in
// docs/scene-format.md.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/runtime/Asset.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"
#include "scenefile/DataValue.h"
#include "scenefile/SceneFileSource.h"

namespace engine {

class World;

struct SceneProblem {
    std::string file;        // asset path (or the path given for the scene file)
    std::string objectPath;  // "/Park/Ferris/Gate"; empty for whole-file problems
    std::string field;       // "RideManager.seats[2]", a key, or empty
    std::string message;
    int line = 0, column = 0;  // set for syntax and nesting problems (1-based)
    // "file:line:column: message" or "file: /object/path: field: message"
    // (empty parts left out).
    std::string ToString() const;
};

struct SceneLimits {
    int maxDepth = 64;           // JSON nesting, and objects inside objects
    size_t maxObjects = 100000;  // objects made by one load, templates included
    size_t maxArrayElements = 100000;
    size_t maxObjectKeys = 10000;  // keys in one JSON object
    size_t maxProblems = 1000;     // collecting stops after this many
};

struct SceneLoadOptions {
    // The folder that holds scenes/ and templates/. Empty: the folder above
    // the scene file's "scenes" folder (or the scene file's own folder).
    std::string assetsRoot;
    // When set, every file (the scene file too) is read from here by asset
    // path instead of from disk.
    const SceneFileSource* files = nullptr;
    // Report every pair of siblings with the same name. When off, only the
    // paths a reference or override actually walks must be unambiguous.
    bool uniqueSiblingNames = true;
    SceneLimits limits;
};

struct LoadedAsset {
    std::string name;
    std::string kind;
    std::string file;  // where it was first declared
    DataValue data;    // the declaration without "kind"
    std::shared_ptr<Asset> asset;
};

// A rotation as a file gave it. Euler angles read back from a quaternion
// near x = +-90 degrees drift with float rounding, so the writer keeps the
// author's angles for every rotation that has not changed since the load.
struct AuthoredRotation {
    Quaternion rotation;  // what the angles made
    Vector3 degrees;      // as written
};

// What one load made: the writer uses this to write the scene back.
struct SceneContents {
    // A fingerprint of every file the load read: the scene's text, then each
    // template's asset path and text in the order they were read (64-bit
    // FNV-1a). The same scene gives the same value wherever it lies.
    uint64_t contentHash = 14695981039346656037ull;
    void HashContent(std::string_view bytes);
    // By the address of the transform, or of the rotation field.
    std::unordered_map<const void*, AuthoredRotation> rotations;
    std::vector<Ref<GameObject>> roots;                              // scene roots, in file order
    std::vector<std::pair<std::string, Ref<GameObject>>> templates;  // asset path, template root
    std::vector<LoadedAsset> assets;                                 // in declaration order

    GameObject* FindTemplate(std::string_view assetPath) const;
    // The asset path of a template root; null for any other object.
    const std::string* TemplatePathOf(const GameObject& root) const;
};

struct SceneLoadResult {
    std::vector<SceneProblem> problems;
    SceneContents contents;
    bool Ok() const { return problems.empty(); }
    // Every problem, one per line.
    std::string ProblemsText() const;
};

// Builds every object and component inside one construction batch, sets
// fields, resolves references against the fully built scene, then ends the
// batch, so Awake and OnEnable run after every field is set, in creation
// order. With problems the new objects are deactivated and destroyed instead.
SceneLoadResult LoadScene(World& world, const std::string& file, const SceneLoadOptions& options = {});
// The same for scene text already in memory; `fileName` names it in problems.
SceneLoadResult LoadSceneText(World& world, std::string_view text, const std::string& fileName,
                              const SceneLoadOptions& options = {});
// Loads into a throwaway world and returns the problems.
std::vector<SceneProblem> CheckSceneFile(const std::string& file, const SceneLoadOptions& options = {});

}  // namespace engine
