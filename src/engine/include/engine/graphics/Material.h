#pragma once
// A flat-coloured material, shared by reference: changing a shared material
// changes every renderer that uses it on the next drawn frame.
#include "engine/runtime/Asset.h"
#include "engine/runtime/Math.h"

namespace engine {

class Material final : public Asset {
public:
    static constexpr const char* kAssetKind = "material";
    const char* AssetKind() const override { return kAssetKind; }
    Color color = Color::White();
    Color emission = Color::Black();
    // 0 = matte toon shading, 1 = fully unlit (signs, lamps).
    float unlit = 0.0f;
};

}  // namespace engine
