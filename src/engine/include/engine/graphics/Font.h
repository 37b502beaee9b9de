#pragma once
// A font by family name; the renderer finds the TrueType file on the system.
#include "engine/runtime/Asset.h"

namespace engine {

class Font final : public Asset {
public:
    static constexpr const char* kAssetKind = "font";
    const char* AssetKind() const override { return kAssetKind; }
    std::string family = "DejaVuSans";
};

}  // namespace engine
