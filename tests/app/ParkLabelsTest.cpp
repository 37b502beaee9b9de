// The labels of the real park over a seeded quarter hour of autoplay, as the
// frames draw them: no two labels (prices, stats panels, cash labels, mood
// pictures, signs) lie over each other on screen, none lies under the
// screen's own panels (the balance, the notices, the goal's line and
// pointer, the speed bar), every one that shows stands wholly inside the
// screen, no mood picture strays from its visitor, and every price is drawn
// over the scene, never behind a ride or a tree.
#include <gtest/gtest.h>

#include <string>

#include "app/DrawnAutoplay.h"
#include "engine/runtime/GameObject.h"
#include "engine/widgets/Canvas.h"
#include "render/DrawList.h"
#include "ui/NextGoal.h"

using namespace engine;

namespace {

float Overlap(const Rect& a, const Rect& b) {
    const float across = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float up = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return across > 1.0f && up > 1.0f ? across * up : 0.0f;
}

}  // namespace

using ParkLabels = DrawnAutoplay;

TEST_F(ParkLabels, AQuarterHourOfPlayKeepsEveryLabelClearAndOnTop) {
    const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
    const NextGoal* goal = GetWorld().FindObjectOfType<NextGoal>();
    ASSERT_NE(goal, nullptr);
    DrawList list;
    int frames = 0, pricesSeen = 0, overlaps = 0, covered = 0, cut = 0, hiddenPrices = 0, strayed = 0;
    int framesWithAreas = 0, framesWithEdgeArrow = 0, framesWithNotices = 0;
    auto report = [&](int& count, const std::string& what) {
        if (++count <= 5) ADD_FAILURE() << what;
    };
    for (double t = 20; t <= 15 * 60; t += 2) {
        RunTo(t);
        scene->Collect(GetWorld(), list, ScreenWidth(), ScreenHeight());
        ++frames;
        const auto& labels = scene->Labels();
        const auto& areas = scene->FreeAreas();
        framesWithAreas += areas.size() > 2 ? 1 : 0;  // more than the balance and the gear
        framesWithEdgeArrow += goal->EdgeArrowShown() ? 1 : 0;
        for (const char* notice :
             {"/Hud/Notices/CollectSlot/CollectMoney", "/Hud/Notices/ReadySlot/RideReady"})
            if (const GameObject* n = GetWorld().FindByPath(notice); n && n->ActiveInHierarchy()) {
                ++framesWithNotices;
                break;
            }
        for (size_t i = 0; i < labels.size(); ++i) {
            const SceneRenderer::LabelBox& a = labels[i];
            const Rect& r = a.rect;
            if (r.width <= 0.0f || a.opacity <= 0.0f) continue;
            const bool onScreen = r.x < w && r.x + r.width > 0 && r.y < h && r.y + r.height > 0;
            if (!onScreen) continue;
            const std::string path = a.canvas->GetGameObject().Path();
            const std::string at = " at " + std::to_string(static_cast<int>(t)) + " s";
            if (path.find("/Operation") != std::string::npos) {
                ++pricesSeen;
                if (!list.panels[a.panel].overTheScene) ++hiddenPrices;
            }
            if (r.x < -0.5f || r.x + r.width > w + 0.5f || r.y < -0.5f || r.y + r.height > h + 0.5f)
                report(cut, path + " cut by the screen's edge" + at);
            // A mood picture stays over its visitor: it gives way rather than
            // climb a column of others.
            if (a.order == 2 && a.moved.Magnitude() > SceneRenderer::kFloatingNudge * r.height + 0.5f)
                report(strayed, path + " moved off its place" + at);
            for (size_t j = 0; j < i; ++j) {
                const SceneRenderer::LabelBox& b = labels[j];
                if (b.rect.width <= 0.0f || b.opacity <= 0.0f || Overlap(r, b.rect) <= 0.0f) continue;
                report(overlaps, path + " over " + b.canvas->GetGameObject().Path() + at);
            }
            for (const Rect& area : areas)
                if (Overlap(r, area) > 0.0f)
                    report(covered, path + " under a screen panel at " + std::to_string(area.x) + "," +
                                        std::to_string(area.y) + at);
        }
    }
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(strayed, 0);
    EXPECT_EQ(hiddenPrices, 0);
    EXPECT_GT(pricesSeen, frames);  // prices were on screen all along
    // The screen's panels were there to keep clear of: notices, the goal's
    // line and its pointer at the screen's edge.
    EXPECT_GT(framesWithAreas, frames / 2);
    EXPECT_GT(framesWithNotices, 10);
    EXPECT_GT(framesWithEdgeArrow, 10);
}
