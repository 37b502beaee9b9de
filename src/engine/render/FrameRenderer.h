#pragma once
// Draws a DrawList with OpenGL ES 3.0 into the current context's back
// buffer: the world (toon-lit meshes, instanced per mesh, frustum culled),
// blob shadows, see-through items, panels in the world (world-space
// interface and sprites), world labels, then the screen interface (quads,
// sprites, fills and text) in one batched draw.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Result.h"
#include "render/DrawBatches.h"
#include "render/DrawList.h"
#include "render/FontAtlas.h"
#include "render/MeshLibrary.h"
#include "render/SpriteAtlas.h"
#include "render/TextLayoutCache.h"

namespace engine {

struct RendererConfig {
    // Folders searched for the interface font; empty = the system's folders.
    std::vector<std::string> fontFolders;
};

struct FrameStats {
    int drawCalls = 0;
    int items = 0;         // world items submitted
    int visibleItems = 0;  // after frustum culling
    int batches = 0;       // instanced draws of world items
    int shadows = 0;
    int uiQuads = 0;  // interface quads including glyphs
    int glyphs = 0;
    int texts = 0;        // interface texts and world labels drawn
    int textLayouts = 0;  // of those, laid out anew (the others were kept from earlier frames)
};

class FrameRenderer {
public:
    // Needs a current GL ES 3.0 context (a Window). Fails with a message when
    // the shaders do not build or no font is found.
    static Result<std::unique_ptr<FrameRenderer>> Create(const RendererConfig& config);
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    MeshHandle Mesh(const MeshDesc& desc) { return meshes_.Get(desc); }
    MeshLibrary& Meshes() { return meshes_; }
    SpriteHandle Sprite(std::string_view name) const { return atlas_->Find(name); }
    const SpriteAtlas& Sprites() const { return *atlas_; }
    FontAtlas& Font() { return *font_; }

    // Draws one frame at the given drawable size (pixels): Prepare, then Submit.
    void Render(const DrawList& list, int width, int height);
    // The frame's work on the CPU: culling, sorting into draws, instance
    // data, the interface's quads. Makes no GL call.
    void Prepare(const DrawList& list, int width, int height);
    // The prepared frame's GL calls; `list` is the one prepared.
    void Submit(const DrawList& list);
    const FrameStats& Stats() const { return stats_; }
    // Waits until the GPU has finished every command (timings).
    void Finish() const;

    // The back buffer as RGBA rows, top row first (what a screenshot holds).
    void ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    // Writes the back buffer (call after Render, before the swap) as a PNG.
    Status Screenshot(const std::string& path) const;

    // The pick id (DrawItem::pickId) of the opaque world item drawn nearest
    // the camera at pixel (x, y), counted from the bottom left; 0 where the
    // background, a see-through item or an item without an id shows. Panels,
    // particles and the interface are left out. It draws into the back buffer: take
    // what the frame must show first.
    uint32_t Pick(const DrawList& list, int width, int height, int x, int y);

private:
    FrameRenderer() = default;
    Status Init(const RendererConfig& config);
    void PrepareWorld(const DrawList& list, const float viewProj[16]);
    void SubmitWorld(const DrawList& list, const float viewProj[16]);
    // Orders the frame's see-through items into runs of one geometry and
    // lays their instances out from instances_[first] (runStarts_).
    void BatchSeeThrough(const DrawList& list, const float viewProj[16], size_t first);
    struct Instance;
    static void FillInstance(Instance& inst, const DrawItem& it, Vector3 scale);
    // Draws `count` instances of a geometry, from instances_[first].
    void BindMeshes();
    void DrawInstances(const MeshLibrary::Geometry& geometry, size_t first, uint32_t count);
    void PrepareInterface(const DrawList& list, const float viewProj[16], int width, int height);
    void SubmitInterface(const float viewProj[16], int width, int height);
    // Appends an interface item's quads as one element (AddQuad / AddText).
    void AddElement(const UiItem& item);
    // Sorts the elements from `firstElement` up to `endElement` into runs of
    // one shader and writes their quads' indices run by run (uiPassRuns_).
    // toScreen: the matrix to clip space of vertices in the world, or null
    // for pixels.
    void BatchElements(size_t firstElement, const float* toScreen, size_t endElement);
    // Keeps the interface's scratch as large as this frame's lists could need.
    void ReserveInterfaceScratch(const DrawList& list);
    void AddQuad(const UiItem& item);
    void AddGlyphs(const UiItem& item, std::span<const GlyphQuad> glyphs);
    void AddText(const UiItem& item);

    struct Instance {
        float model[16];
        float color[4];
        float emission[4];  // rgb emission, a = unlit
    };
    struct ShadowInstance {
        float x, y, z, radius, alpha;
    };
    struct UiVertex {
        float x, y, z, u, v, lx, ly;
        float r, g, b, a;
        float mode, amount, start, direction;
        float outlineR, outlineG, outlineB, outlineA;
    };

    MeshLibrary meshes_;
    std::unique_ptr<SpriteAtlas> atlas_;
    std::unique_ptr<FontAtlas> font_;
    FrameStats stats_;
    int width_ = 0, height_ = 0;
    float viewProj_[16] = {};
    bool prepared_ = false;

    static constexpr int kUiModes = 3;  // sprite, glyph, radial fill
    uint32_t litProgram_ = 0, shadowProgram_ = 0, uiPrograms_[kUiModes] = {};
    int uiMatrix_[kUiModes] = {-1, -1, -1}, uiAtlas_[kUiModes] = {-1, -1, -1};
    int litViewProj_ = -1, litLightDir_ = -1, litLightColor_ = -1, litAmbient_ = -1;
    int shadowViewProj_ = -1;
    uint32_t instanceBuffer_ = 0, shadowBuffer_ = 0, shadowVao_ = 0, shadowQuad_ = 0;
    uint32_t uiVao_ = 0, uiBuffer_ = 0, uiIndices_ = 0, atlasTexture_ = 0;
    size_t instanceCapacity_ = 0, shadowCapacity_ = 0, uiCapacity_ = 0, uiIndexCapacity_ = 0;

    // Per-frame scratch, kept between frames so steady frames allocate nothing.
    std::vector<uint32_t> order_, counts_, starts_;
    std::vector<float> slotRadius_;  // largest world radius drawn per geometry
    std::vector<uint32_t> clearOrder_, clearRuns_, runStarts_, cursor_;  // see-through items
    std::vector<float> meshRadius_;  // largest world radius of a see-through item per mesh
    DrawBatches batches_;
    std::vector<Instance> instances_;
    std::vector<ShadowInstance> shadowData_;
    std::vector<UiVertex> uiVertices_;
    // An interface item's quads, in drawing order, and the run it is drawn in.
    struct UiElement {
        uint32_t firstQuad, quads, mode, run;
    };
    // A run of quads [begin, end) of the index data drawn with one shader.
    struct UiRun {
        uint32_t mode, begin, end;
    };
    std::vector<UiElement> uiElements_;
    std::vector<uint32_t> uiIndexData_, uiRunStarts_, uiCursor_;
    std::vector<UiRun> uiPassRuns_, worldRuns_, labelRuns_;
    DrawBatches uiBatches_;
    TextLayoutCache texts_;
    std::vector<std::pair<float, uint32_t>> labelOrder_;
    const DrawList* currentList_ = nullptr;
};

}  // namespace engine
