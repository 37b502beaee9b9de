#pragma once
// Writes a loaded scene back out as scene-file text. Template instances are
// written expanded (every object as it now is), fields equal to their
// type's defaults are left out, and the output is stable: loading what was
// written and writing again gives the same text.
#include <string>
#include <vector>

#include "scenefile/SceneLoader.h"

namespace engine {

class World;

struct SceneWriteResult {
    std::string text;
    // Values the format cannot say (a reference into the inside of a
    // template, an asset that no scene file declared); written as null.
    std::vector<SceneProblem> problems;
};

class SceneWriter {
public:
    // Every scene root of the world, with the assets and templates of `contents`.
    static SceneWriteResult Write(const World& world, const SceneContents& contents);
};

}  // namespace engine
