// The real park drawn far into play, as a phone draws it every frame: the
// scene read into the frame's draw list and the frame's draws prepared
// allocate nothing once the park has been drawn for a while (the crowd
// walked in, the text layouts of the screen seen once). A frame that meets a mesh never
// drawn before (a ride just bought) makes it, once, and is left out; so are
// the GL calls, as a software GL driver builds its own shader variants as
// new states show.
#include <gtest/gtest.h>

#include "app/DrawnAutoplay.h"
#include "render/DrawList.h"
#include "support/AllocationCounter.h"

using ParkDrawnFrames = DrawnAutoplay;

TEST_F(ParkDrawnFrames, ReadingAndPreparingTheParkInPlayAllocatesNothing) {
    const int w = ScreenWidth(), h = ScreenHeight();
    engine::DrawList list;
    long allocations = 0;
    int counted = 0, newTexts = 0;
    auto drawFrame = [&](bool submit) {
        const size_t meshes = renderer->Meshes().Count();
        const long before = AllocationCount();
        scene->Collect(GetWorld(), list, w, h);
        renderer->Prepare(list, w, h);
        const long made = AllocationCount() - before;
        if (renderer->Meshes().Count() == meshes) {
            allocations += made;
            ++counted;
            newTexts += renderer->Stats().textLayouts;
        }
        if (submit) renderer->Submit(list);
    };
    // A minute of play prepared first (its last five seconds drawn too):
    // every kind of moment the next ten seconds may hold (a notice popping,
    // a ride passing in front of the keeper, banknotes flying) has had its
    // texts laid out once.
    RunTo(540);
    for (int frame = 0; frame < 3600; ++frame) {
        RunFrame();
        drawFrame(frame >= 3300);
    }
    allocations = 0, counted = 0, newTexts = 0;
    for (int frame = 0; frame < 600; ++frame) {
        RunFrame();  // the simulation's own frames are counted elsewhere
        drawFrame(true);
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(counted, 500);
    EXPECT_GT(newTexts, 50) << "no text changed: the money counter should tick";
    EXPECT_GT(renderer->Stats().visibleItems, 100) << "the park was not in view";
}
