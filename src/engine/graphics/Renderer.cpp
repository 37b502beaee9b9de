/*
 * Registers the renderer components with the runtime and declares the fields of each, giving
 * ranges to fadeFloor (0 to 1) and height (0.1 to 10); no drawing is done here.
 */
#include "engine/graphics/Renderer.h"

namespace engine {

PARK_REGISTER_COMPONENT(Renderer);
PARK_REGISTER_COMPONENT(MeshRenderer);
PARK_REGISTER_COMPONENT(SkinnedMeshRenderer);

void Renderer::RegisterFields(TypeBuilder<Renderer>& t) {
    PARK_FIELD(t, sharedMaterial);
    PARK_FIELD(t, sharedMaterials);
    PARK_FIELD(t, castShadow);
    PARK_FIELD(t, fadeFloor).Range(0.0, 1.0);
}
void MeshRenderer::RegisterFields(TypeBuilder<MeshRenderer>& t) {
    PARK_FIELD(t, mesh);
}
void SkinnedMeshRenderer::RegisterFields(TypeBuilder<SkinnedMeshRenderer>& t) {
    PARK_FIELD(t, height).Range(0.1, 10.0);
}

}  // namespace engine
