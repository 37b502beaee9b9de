#pragma once
// Shared, named data that components point at but do not own alone:
// materials, procedural mesh descriptions, synthesised audio clips, fonts.
// Held by std::shared_ptr so that changing a shared material changes every
// renderer that uses it.
#include <string>

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
    // The scene-file kind name ("material", "mesh", "clip", "font").
    virtual const char* AssetKind() const = 0;
};

}  // namespace engine
