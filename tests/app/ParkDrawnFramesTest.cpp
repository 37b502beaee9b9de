// The real park drawn far into play, as a phone draws it every frame: the
// scene read into the frame's draw list and the frame's draws prepared
// allocate nothing once the park has been drawn for a while (the crowd
// walked in, the scratch lists grown). A frame that meets a mesh never
// drawn before (a ride just bought) makes it, once, and is left out, as is
// one that shows more texts at once than any before it (the layout cache
// grows to keep them, once, up to its bound); so are the GL calls, as a
// software GL driver builds its own shader variants as new states show.
#include <gtest/gtest.h>

#include "app/DrawnAutoplay.h"
#include "platform/render/DrawList.h"
#include "support/AllocationCounter.h"

using ParkDrawnFrames = DrawnAutoplay;

TEST_F(ParkDrawnFrames, ReadingAndPreparingTheParkInPlayAllocatesNothing) {
    const int w = ScreenWidth(), h = ScreenHeight();
    engine::DrawList list;
    long allocations = 0;
    int counted = 0, newTexts = 0;
    auto drawFrame = [&] {
        const size_t meshes = renderer->Meshes().Count(), texts = renderer->Texts().Entries();
        const long before = AllocationCount();
        scene->Collect(GetWorld(), list, w, h);
        renderer->Prepare(list, w, h);
        const long made = AllocationCount() - before;
        if (renderer->Meshes().Count() == meshes && renderer->Texts().Entries() == texts) {
            allocations += made;
            ++counted;
            newTexts += renderer->Stats().textLayouts;
        }
        renderer->Submit(list);
    };
    RunTo(600);
    // Long enough for the scratch lists to have met a frame as busy as any
    // of the stretch counted below (each station's zones and labels add
    // see-through items to a frame).
    for (int frame = 0; frame < 600; ++frame) {
        RunFrame();
        drawFrame();
    }
    allocations = 0, counted = 0, newTexts = 0;
    for (int frame = 0; frame < 600; ++frame) {
        RunFrame();  // the simulation's own frames are counted elsewhere
        drawFrame();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(counted, 500);
    EXPECT_GT(newTexts, 50) << "no text changed: the money counter should tick";
    EXPECT_GT(renderer->Stats().visibleItems, 100) << "the park was not in view";
}
