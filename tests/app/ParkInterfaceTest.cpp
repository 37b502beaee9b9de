// The real park's interface as a player reads it in a drawn frame: the
// reward for skill, the speed-bar bonus, rises clear of the speed bar that
// earned it (its title above all) and under nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/DrawnAutoplay.h"
#include "engine/runtime/GameObject.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"

using namespace engine;

namespace {

// The comparisons are strict, so rectangles that only share an edge do not overlap: one ending at
// x 10 and one starting at x 10 give 10 < 10, which is false.
bool Overlap(const Rect& a, float x, float y, float w, float h) {
    return a.x < x + w && x < a.x + a.width && a.y < y + h && y < a.y + a.height;
}

// The floating money labels on show (copies of the inactive template).
std::vector<TextGraphic*> ShownLabels(World& world) {
    std::vector<TextGraphic*> shown;
    // A missing labels object gives an empty list, which the test below reads as no label on show
    // yet.
    GameObject* labels = world.FindByPath("/Hud/Labels");
    if (!labels) return shown;
    for (Transform* child : labels->GetTransform().Children())
        if (child->GetGameObject().ActiveSelf())
            if (auto* text = child->GetGameObject().GetComponent<TextGraphic>()) shown.push_back(text);
    return shown;
}

using ParkInterface = DrawnAutoplay;

TEST_F(ParkInterface, TheSpeedBarBonusLabelRisesClearOfTheSpeedBarAndUnderNothing) {
    // Play until the keeper, driving a ride, wins a bonus: its label rises
    // above the speed bar, clear of it all the way.
    TextGraphic* label = nullptr;
    // 60 * 900 is 54,000 frames, a quarter hour at 60 frames a second; the loop ends early at the
    // first label found.
    for (int frame = 0; frame < 60 * 900 && !label; ++frame) {
        RunFrame();
        // Labels that show while the speed bar is hidden are passed over, so the one picked shared
        // the screen with the bar.
        if (!RideBarShows()) continue;
        std::vector<TextGraphic*> shown = ShownLabels(GetWorld());
        if (!shown.empty()) label = shown.front();
    }
    ASSERT_NE(label, nullptr) << "no bonus was won on a keeper-driven ride";
    ASSERT_EQ(label->GetText().front(), '+');
    GameObject* bar = GetWorld().FindByPath("/Hud/RideBar");
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->ActiveInHierarchy());
    // The bar's and title's rectangles are read once, before the climb, while the label's is read
    // afresh each frame. The bar's also serves further down to find its panel in the drawn frame.
    const Rect barRect = bar->GetComponent<RectTransform>()->ScreenRect();
    const Rect titleRect =
        GetWorld().FindByPath("/Hud/RideBar/Title")->GetComponent<RectTransform>()->ScreenRect();
    for (TextGraphic* rising = label; rising && rising->GetGameObject().ActiveInHierarchy();) {
        const Rect r = rising->GetComponent<RectTransform>()->ScreenRect();
        ASSERT_FALSE(Overlap(titleRect, r.x, r.y, r.width, r.height))
            << "over the bar's title at " << Now() << " s";
        ASSERT_FALSE(Overlap(barRect, r.x, r.y, r.width, r.height)) << "over the bar at " << Now() << " s";
        RunFrame();
        const std::vector<TextGraphic*> shown = ShownLabels(GetWorld());
        // The label is sought by its address in the fresh list before it is used again; once it
        // has left the list, the null pointer ends the loop.
        rising = std::find(shown.begin(), shown.end(), rising) != shown.end() ? rising : nullptr;
        if (rising && rising->GetTransform().LocalPosition().y > 700.0f) break;  // near its end: draw it
    }
    ASSERT_TRUE(label->GetGameObject().ActiveInHierarchy());

    scene->DrawFrame(GetWorld());
    const DrawList& frame = scene->LastFrame();
    // Read after the draw with no frame run in between, so it still matches what was drawn.
    const Rect labelRect = label->GetComponent<RectTransform>()->ScreenRect();

    // The label's text and the bar's panel among the frame's interface items.
    int labelAt = -1, barAt = -1;
    for (size_t i = 0; i < frame.ui.size(); ++i) {
        const UiItem& item = frame.ui[i];
        // Text items are measured against the label and all other kinds against the bar. Each of
        // the four values must agree to under half a unit: 100.3 matches 100, 100.5 does not.
        const bool sameRect = [&](const Rect& r) {
            return std::abs(item.x - r.x) < 0.5f && std::abs(item.y - r.y) < 0.5f &&
                   std::abs(item.width - r.width) < 0.5f && std::abs(item.height - r.height) < 0.5f;
        }(item.kind == UiKind::Text ? labelRect : barRect);
        // The wording must match too, as another text could fill the same rectangle. The last
        // matching text is kept, but the first matching quad for the bar.
        if (item.kind == UiKind::Text && sameRect &&
            frame.TextOf(item.textOffset, item.textLength) == label->GetText())
            labelAt = static_cast<int>(i);
        if (item.kind == UiKind::Quad && sameRect && barAt < 0) barAt = static_cast<int>(i);
    }
    ASSERT_GE(labelAt, 0) << "the label was not drawn";
    ASSERT_GE(barAt, 0) << "the speed bar was not drawn";
    EXPECT_GT(labelAt, barAt) << "the label is drawn under the speed bar";
    // Nothing drawn after the label covers it.
    for (size_t i = static_cast<size_t>(labelAt) + 1; i < frame.ui.size(); ++i) {
        // Items with an alpha of 0.1 or less do not count as cover, so a nearly transparent one
        // may lie across the label.
        const UiItem& item = frame.ui[i];
        EXPECT_FALSE(item.color.a > 0.1f && Overlap(labelRect, item.x, item.y, item.width, item.height))
            << "interface item " << i << " of " << frame.ui.size() << " lies over the label";
    }
}

TEST_F(ParkInterface, NoticesNeverLieOverOneAnother) {
    const char* paths[] = {"/Hud/Notices/CollectSlot/CollectMoney", "/Hud/Notices/ReadySlot/RideReady",
                           "/Hud/HiredNotice"};
    std::vector<GameObject*> notices;
    for (const char* path : paths) {
        GameObject* notice = GetWorld().FindByPath(path);
        ASSERT_NE(notice, nullptr) << path;
        notices.push_back(notice);
    }
    auto rect = [](GameObject& notice) { return notice.GetComponent<RectTransform>()->ScreenRect(); };
    int together = 0;
    // Looking every sixth frame gives ten looks a second, 9,000 over the quarter hour. The notices
    // were looked up once, but their rectangles are read at each look.
    for (int frame = 0; frame < 60 * 900; frame += 6) {
        ASSERT_EQ(session->RunHeadless(6), 0);
        std::vector<Rect> shown;
        // An active notice scaled down to zero is not on show, so it takes no part in the
        // comparison.
        for (GameObject* n : notices)
            if (n->ActiveInHierarchy() && n->GetTransform().LocalScale().x > 0.0f) shown.push_back(rect(*n));
        if (shown.size() < 2) continue;
        ++together;
        // Starting j at i + 1 compares each pair once and no notice with itself: three shown give
        // 0-1, 0-2 and 1-2.
        for (size_t i = 0; i < shown.size(); ++i)
            for (size_t j = i + 1; j < shown.size(); ++j)
                ASSERT_FALSE(Overlap(shown[i], shown[j].x, shown[j].y, shown[j].width, shown[j].height))
                    << "two notices overlap at " << Now() << " s";
    }
    // Without this the test would also pass on a run where no two notices ever met and nothing was
    // compared.
    EXPECT_GT(together, 0) << "no two notices showed at once in a quarter hour";
}

}  // namespace
