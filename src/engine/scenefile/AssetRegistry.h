#pragma once
// Factories that make shared assets (materials, meshes, clips, fonts, and any
// kind a module adds) from the data a scene file declares for them. Each kind
// is registered once, usually from a static initialiser of the module that
// owns the asset type:
//   AssetRegistry::Register("material", [](const DataValue& d) { ... });
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Asset.h"
#include "engine/runtime/Result.h"
#include "scenefile/DataValue.h"

namespace engine {

// What a factory returns: the asset (`AssetBuildResult(asset)`), or a
// message saying what is wrong with the data (`AssetBuildResult::Fail`).
using AssetBuildResult = Result<std::shared_ptr<Asset>>;

// The factory gets the declaration's members without "kind".
using AssetFactory = std::function<AssetBuildResult(const DataValue& data)>;

class AssetRegistry {
public:
    // Replaces an earlier factory of the same kind.
    static void Register(std::string kind, AssetFactory factory);
    static void Unregister(std::string_view kind);
    static const AssetFactory* Find(std::string_view kind);
    static std::vector<std::string> Kinds();  // sorted
};

}  // namespace engine
