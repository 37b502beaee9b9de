// The labels of the real park over a seeded quarter hour of autoplay, as the
// frames draw them: no two labels (prices, stats panels, cash labels, mood
// pictures, signs) lie over each other on screen, upright ones stay inside
// the screen's sides, and every price is drawn over the scene, never behind
// a ride or a tree.
#include <gtest/gtest.h>

#include <string>

#include "app/DrawnAutoplay.h"
#include "platform/core/GameObject.h"
#include "platform/render/DrawList.h"
#include "platform/ui/Canvas.h"

using namespace engine;

using ParkLabels = DrawnAutoplay;

TEST_F(ParkLabels, AQuarterHourOfPlayKeepsEveryLabelClearAndOnTop) {
    const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
    DrawList list;
    int frames = 0, pricesSeen = 0, overlaps = 0, cut = 0, hiddenPrices = 0;
    for (double t = 20; t <= 15 * 60; t += 2) {
        RunTo(t);
        scene->Collect(GetWorld(), list, ScreenWidth(), ScreenHeight());
        ++frames;
        const auto& labels = scene->Labels();
        for (size_t i = 0; i < labels.size(); ++i) {
            const SceneRenderer::LabelBox& a = labels[i];
            const Rect& r = a.rect;
            if (r.width <= 0.0f || a.opacity <= 0.0f) continue;
            const bool onScreen = r.x < w && r.x + r.width > 0 && r.y < h && r.y + r.height > 0;
            if (!onScreen) continue;
            const std::string path = a.canvas->GetGameObject().Path();
            if (path.find("/Operation") != std::string::npos) {
                ++pricesSeen;
                if (!list.panels[a.panel].overTheScene) ++hiddenPrices;
            }
            // Upright labels whose middle is on the screen stand wholly inside it.
            const float middle = r.x + r.width * 0.5f;
            if (a.canvas->faceCamera && middle > 0 && middle < w &&
                (r.x < -0.5f || r.x + r.width > w + 0.5f)) {
                ++cut;
                ADD_FAILURE() << path << " cut by the screen's side at " << t << " s";
            }
            for (size_t j = 0; j < i; ++j) {
                const Rect& o = labels[j].rect;
                if (o.width <= 0.0f || labels[j].opacity <= 0.0f) continue;
                const float across = std::min(r.x + r.width, o.x + o.width) - std::max(r.x, o.x);
                const float up = std::min(r.y + r.height, o.y + o.height) - std::max(r.y, o.y);
                if (across > 1.0f && up > 1.0f) {
                    ++overlaps;
                    if (overlaps <= 5)
                        ADD_FAILURE() << path << " over " << labels[j].canvas->GetGameObject().Path()
                                      << " at " << t << " s";
                }
            }
        }
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(hiddenPrices, 0);
    EXPECT_GT(pricesSeen, frames);  // prices were on screen all along
}
