// The size a shown window opens at: the largest 9:16 that fits the
// display's usable area below the title bar.
#include <gtest/gtest.h>

#include "window/Window.h"

TEST(WindowFit, TheLargestPortraitThatFitsTheUsableArea) {
    struct Case {
        int usableW, usableH, wantW, wantH;
    } cases[] = {
        {1280, 688, 364, 648},    // a 1280x720 screen less a 32-point panel: no longer off the top
        {1920, 1040, 562, 1000},  // a 1080p desktop
        {400, 1000, 399, 711},    // a narrow area: as wide as it is
        {3840, 2120, 1170, 2080},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        engine::Window::FitPortrait(c.usableW, c.usableH, 40, w, h);
        EXPECT_EQ(w, c.wantW) << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.wantH) << c.usableW << "x" << c.usableH;
        EXPECT_LE(h + 40, c.usableH);
        EXPECT_LE(w, c.usableW);
    }
}
