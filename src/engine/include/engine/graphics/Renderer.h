#pragma once
// What gets drawn for an object: a procedural mesh with a shared material.
// The enabled flag hides it at once (seat figures shown when a visitor sits).
#include <memory>
#include <vector>

#include "engine/graphics/Material.h"
#include "engine/graphics/Mesh.h"
#include "engine/runtime/Component.h"

namespace engine {

class Renderer : public Component {
    PARK_COMPONENT(Renderer, Component)

public:
    std::shared_ptr<Material> sharedMaterial;
    // Extra materials per sub-part (the visitor's body colours); the first is
    // sharedMaterial when empty.
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadow = true;
    // The least opacity the see-through fade takes it to (0..1): above the
    // KeepInView's own for what must still read as what it is (a wall).
    float fadeFloor = 0.0f;
    // How opaque it was last drawn, 0..1: below 1 while it stood between the
    // camera and what the camera keeps in view (KeepInView). The renderer's
    // own, not scene data; multiplies the material's alpha.
    float drawnOpacity = 1.0f;
    // The world matrix it was last drawn with, and the largest change stamp
    // along its transform's chain of parents then (0: none yet): the
    // renderer's own, so what stands still is not worked out again each frame.
    uint64_t drawnStamp = 0;
    float drawnModel[16] = {};
    static void RegisterFields(TypeBuilder<Renderer>& t);
};

class MeshRenderer final : public Renderer {
    PARK_COMPONENT(MeshRenderer, Renderer)

public:
    std::shared_ptr<Mesh> mesh;
    static void RegisterFields(TypeBuilder<MeshRenderer>& t);
};

// The body of a character (visitors, keeper): drawn as a procedural figure
// posed by its animator; the material gives the look.
class SkinnedMeshRenderer final : public Renderer {
    PARK_COMPONENT(SkinnedMeshRenderer, Renderer)

public:
    float height = 1.7f;
    static void RegisterFields(TypeBuilder<SkinnedMeshRenderer>& t);
};

}  // namespace engine
