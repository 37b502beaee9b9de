#include <gtest/gtest.h>

#include "engine/camera/VirtualCamera.h"
#include "engine/input/Input.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Image.h"
#include "input/InputSystem.h"
#include "player/PlayerMovements.h"
#include "player/SpyGlass.h"
#include "support/InstalledDevices.h"
#include "support/SmallParkParts.h"
#include "ui/TutorialManager.h"
#include "ui/ZentGameEvents.h"

using namespace engine;

namespace {

class Pointer final : public InputSource {
public:
    bool held = false;
    bool tapInFrame = false;  // pressed and let go between two frames, once
    void Poll(World&, InputFrame& frame) override {
        frame.mouseHeld[0] = held;
        frame.mousePressedInFrame[0] = frame.mouseReleasedInFrame[0] = tapInFrame;
        tapInFrame = false;
    }
};

struct Overview : ::testing::Test, InstalledDevices {
    World world;
    Pointer* pointer = nullptr;
    PlayerMovements* keeper = nullptr;
    SpyGlass* spy = nullptr;
    Image* fill = nullptr;
    GameObject* marker = nullptr;
    GameObject* overviewCam = nullptr;

    void SetUp() override {
        Input::Reset();
        pointer = &InputSystem::Of(world).UseSource<Pointer>();
        world.CreateGameObject("Events").AddComponent<ZentGameEvents>();
        keeper = &world.CreateGameObject("Keeper").AddComponent<PlayerMovements>();
        marker = &world.CreateGameObject("SpyGlassZone");
        fill = &world.CreateGameObject("Fill", &marker->GetTransform()).AddComponent<Image>();
        fill->SetFillAmount(0);
        overviewCam = &world.CreateGameObject("CamOverview");
        overviewCam->AddComponent<VirtualCamera>().priority = 12;
        overviewCam->SetActive(false);
        spy = &world.CreateGameObject("SpyGlass").AddComponent<SpyGlass>();
        spy->imgFillStart = fill;
        spy->operationObj = marker;
        spy->camObj = overviewCam;
        world.RunFrames(16);  // past the keeper's start hold
    }
    void TearDown() override { Input::Reset(); }
};

}  // namespace

TEST_F(Overview, FullCircleShowsTheParkAndOnlyATouchAfterTheLockEndsIt) {
    ASSERT_TRUE(keeper->isMove);
    // The zone reaches the overview through its installed target.
    ASSERT_EQ(ZoneTargetSlot<SpyGlassZoneTarget>::Get(), static_cast<SpyGlassZoneTarget*>(spy));
    ZoneTargetSlot<SpyGlassZoneTarget>::Get()->StartZoomOut();
    world.RunFrames(59);
    EXPECT_FALSE(overviewCam->ActiveSelf());
    world.Step();  // the circle is full after 1 s
    EXPECT_FLOAT_EQ(fill->FillAmount(), 1);
    EXPECT_TRUE(overviewCam->ActiveSelf());
    EXPECT_FALSE(keeper->isMove);
    EXPECT_EQ(services.haptics->Count(HapticKind::Success), 1u);

    // Touches in the first 2.5 s do nothing.
    pointer->held = true;
    world.RunFrames(149);
    EXPECT_TRUE(overviewCam->ActiveSelf());
    EXPECT_FALSE(spy->isZoom);
    pointer->held = false;
    world.RunFrames(2);
    EXPECT_TRUE(spy->isZoom);
    EXPECT_TRUE(overviewCam->ActiveSelf());

    // The first touch after the lock ends the overview in its frame.
    pointer->held = true;
    world.Step();
    EXPECT_FALSE(spy->isZoom);
    EXPECT_FALSE(overviewCam->ActiveSelf());
    EXPECT_TRUE(keeper->isMove);

    // Walking out afterwards drains the full circle.
    pointer->held = false;
    spy->CancelStartZoomOut();
    world.RunFrames(31);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0);
}

TEST_F(Overview, ATapQuickerThanAFrameEndsTheOverview) {
    spy->StartZoomOut();
    world.RunFrames(60 + 160);  // the circle, then the touch lock
    ASSERT_TRUE(spy->isZoom);
    pointer->tapInFrame = true;  // down and up again before the frame read it
    world.Step();
    EXPECT_FALSE(spy->isZoom);
    EXPECT_FALSE(overviewCam->ActiveSelf());
    EXPECT_TRUE(keeper->isMove);
}

TEST_F(Overview, LeavingBeforeTheCircleIsFullDrainsItAndNoZoomHappens) {
    marker->SetActive(false);
    spy->StartZoomOut();
    world.RunFrames(30);
    const float partial = fill->FillAmount();
    EXPECT_NEAR(partial, 0.0625, 0.01);  // 0.5 s of in-quart
    spy->CancelStartZoomOut();
    EXPECT_TRUE(marker->ActiveSelf());
    EXPECT_FALSE(spy->isZoom);
    world.RunFrames(15);
    EXPECT_GT(fill->FillAmount(), 0);
    EXPECT_LT(fill->FillAmount(), partial);
    world.RunFrames(60);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0);
    EXPECT_FALSE(overviewCam->ActiveSelf());
    EXPECT_TRUE(keeper->isMove);
    EXPECT_EQ(services.haptics->Count(HapticKind::Success), 0u);
}

// The overview and the first tutorial each hold the keeper on their own:
// ending one while the other shows leaves him held, whichever ends first.
TEST_F(Overview, TheTutorialEndingDuringTheOverviewLeavesTheKeeperHeld) {
    GameObject& hint = world.CreateGameObject("Hint");
    hint.SetActive(false);
    Prefs::SetInt("IsTutorial_1", 1);  // armed by hand below, at each round
    auto& tutorial = world.CreateGameObject("Tutorial").AddComponent<TutorialManager>();
    parkparts::FieldOf<std::vector<Ref<GameObject>>>(tutorial,
                                                     "tutorial_1_AllObjs") = {Ref<GameObject>(&hint)};
    for (bool tutorialEndsFirst : {true, false}) {
        SCOPED_TRACE(tutorialEndsFirst ? "tutorial ends first" : "overview ends first");
        Prefs::SetInt("IsTutorial_1", 0);
        tutorial.Start();  // shown 3 s from now
        spy->ZoomOut();
        world.RunSeconds(3.1);
        ASSERT_TRUE(hint.ActiveSelf());
        ASSERT_TRUE(spy->isZoom);
        if (tutorialEndsFirst) {
            tutorial.Tutorial_1_Off();
            EXPECT_FALSE(keeper->isMove);  // the overview camera still shows
            spy->ZoomOutFinish();
        } else {
            spy->ZoomOutFinish();
            EXPECT_FALSE(keeper->isMove);  // the tutorial still shows
            tutorial.Tutorial_1_Off();
        }
        EXPECT_TRUE(keeper->isMove);
    }
}
