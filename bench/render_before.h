#pragma once
// The CPU work of a drawn frame as the renderer did it before draws were
// grouped by geometry and world poses were kept: the baseline the render
// figures are measured against in the same run. It reads the same world
// into the same draw list and does the same sums the old renderer did on
// the CPU (a dynamic_cast per kind and component, world poses worked out up
// the parent chain for every item, a mesh look-up per item, sorting by mesh,
// the interface's quads in runs of consecutive shaders), and counts the
// draws the old renderer made, but makes no GL call and changes nothing in
// the world.
#include <memory>

#include "engine/runtime/World.h"
#include "render/DrawList.h"
#include "render/FrameRenderer.h"

namespace bench {

class RendererBefore {
public:
    explicit RendererBefore(engine::FrameRenderer& renderer);
    ~RendererBefore();
    RendererBefore(const RendererBefore&) = delete;
    RendererBefore& operator=(const RendererBefore&) = delete;

    // Reads the world into a draw list, as the old scene read did.
    void Collect(engine::World& world, int width, int height);
    // The old frame's CPU work on that list (culling, sorting by mesh,
    // instance data, the interface's quads).
    void Prepare(int width, int height);
    // The draw calls the old renderer made for the last prepared frame.
    int DrawCalls() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace bench
