/*
 * Steps small worlds to check hand and head targets on an animator, the clearing of an animation
 * flag, the frame time label, the mouse-driven camera and a walker that heads for targets. Most
 * checks depend on what happens within one frame or on a counted number of them, so the step
 * lengths and the order of the calls are part of each test. Input and the GUI labels are reached
 * through static calls and not through the World a test creates.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animator.h"
#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/render/Gui.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/World.h"
#include "input/InputFrame.h"
#include "nav/NavigationSystem.h"
#include "scene/AnimationFinishedCallback.h"
#include "scene/FPSCamera.h"
#include "scene/FPSDisplay.h"
#include "scene/HandsIk.h"
#include "scene/NavigateToTarget.h"

using namespace engine;

namespace {

// A figure with an Animator and HandsIk, plus three loose targets. SetUp leaves the targets
// unassigned, so each test chooses which of them the component gets.
class HandsIkTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& figure = world.CreateGameObject("Figure");
        animator = &figure.AddComponent<Animator>();
        ik = &figure.AddComponent<HandsIk>();
        right = &world.CreateGameObject("Bar R").GetTransform();
        left = &world.CreateGameObject("Bar L").GetTransform();
        head = &world.CreateGameObject("Look").GetTransform();
        right->SetPosition({0.3f, 1.2f, 0.5f});
        left->SetPosition({-0.3f, 1.2f, 0.5f});
        head->SetPosition({0, 1.6f, 4});
    }
    // Adds the position and rotation weights so that one number covers both: 2 means that each is
    // fully on, 0 that the hand is released.
    float HandWeight(AvatarIKGoal g) const {
        return animator->Goal(g).positionWeight + animator->Goal(g).rotationWeight;
    }
    World world;
    Animator* animator = nullptr;
    HandsIk* ik = nullptr;
    Transform *right = nullptr, *left = nullptr, *head = nullptr;
};

TEST_F(HandsIkTest, HandsFollowTheirTargetsInTheSameFramesPassAndLetGoWhenInactive) {
    ik->ikActive = true;
    ik->rightHandObj = right;
    ik->leftHandObj = left;
    ik->lookObj = head;
    world.Step();
    EXPECT_EQ(HandWeight(AvatarIKGoal::RightHand), 2.0f);
    EXPECT_EQ(HandWeight(AvatarIKGoal::LeftHand), 2.0f);
    EXPECT_EQ(animator->LookAt().weight, 0.5f);
    // The target moves between two steps, and the goal must equal the new place after just one of
    // them. A component that ran too late in the frame would leave the hand one frame behind.
    right->SetPosition({0.4f, 1.0f, 0.6f});
    world.Step();
    EXPECT_EQ(animator->Goal(AvatarIKGoal::RightHand).position, right->Position());
    EXPECT_EQ(animator->Goal(AvatarIKGoal::LeftHand).position, left->Position());

    ik->ikActive = false;
    world.Step();
    EXPECT_EQ(HandWeight(AvatarIKGoal::RightHand), 0.0f);
    EXPECT_EQ(HandWeight(AvatarIKGoal::LeftHand), 0.0f);
    EXPECT_EQ(animator->LookAt().weight, 0.0f);
}

// Both hand targets stay null here, which must leave the hand weights at zero and not stop the
// look target from working.
TEST_F(HandsIkTest, OnlyALookTargetTurnsTheHeadHalfWayAndLeavesTheHands) {
    ik->ikActive = true;
    ik->lookObj = head;
    world.Step();
    EXPECT_EQ(animator->LookAt().weight, 0.5f);
    EXPECT_EQ(animator->LookAt().position, head->Position());
    EXPECT_EQ(HandWeight(AvatarIKGoal::RightHand), 0.0f);
    EXPECT_EQ(HandWeight(AvatarIKGoal::LeftHand), 0.0f);
}

// Runs the same animator with and without the callback, so the second half of the comparison
// proves that it is the callback that lowers the flag.
TEST(AnimationFinishedCallback, LeavingTheStateClearsItsFlag) {
    for (bool withCallback : {false, true}) {
        SCOPED_TRACE(withCallback);
        World world;
        GameObject& figure = world.CreateGameObject("Figure");
        world.BeginConstruction();
        Animator& anim = figure.AddComponent<Animator>();
        anim.parameters = {"Wave:bool"};
        anim.states = {"Idle", "Wave:0.5"};
        anim.transitions = {"Idle -> Wave: Wave", "Wave -> Idle: exit 1"};
        if (withCallback) {
            auto& cb = figure.AddComponent<AnimationFinishedCallback>();
            cb.stateName = "Wave";
            cb.TrueWhenFinished = "Wave";
        }
        world.EndConstruction();
        anim.SetBool("Wave", true);
        // At 0.2 seconds the 0.5 second wave is still playing; the next 0.5 brings the total to
        // 0.7, past its end.
        world.RunSeconds(0.2);
        EXPECT_TRUE(anim.IsInState("Wave"));
        world.RunSeconds(0.5);
        // Without the callback the flag stays up and the wave starts over.
        EXPECT_EQ(anim.GetBool("Wave"), !withCallback);
    }
}

// The numbers fit a smoothing that closes a tenth of the remaining gap each frame: after 21 frames
// 1 - 0.9^21 is about 0.891, and after 22 it is about 0.902. Changing the smoothing factor moves
// the frame at which nine tenths are reached.
TEST(FPSDisplay, SettlesOnTheFrameTimeAndCoversNineTenthsOfAChangeIn22Frames) {
    Screen::SetSize(1080, 1920);
    World world;
    FPSDisplay& fps = world.CreateGameObject("FPS").AddComponent<FPSDisplay>();
    world.RunFrames(400);  // each frame's overlay pass lays the label out
    EXPECT_EQ(fps.Text(), "16.7 ms (60 fps)");
    EXPECT_EQ(fps.Style().width, 1080);
    EXPECT_EQ(fps.Style().height, 38);
    EXPECT_EQ(fps.Style().fontSize, 38);
    EXPECT_EQ(fps.Style().textColor, Color(0, 0, 0.5f, 1));
    // The same label reaches the overlay the window draws.
    ASSERT_EQ(Gui::Labels().size(), 1u);
    const GuiLabel& label = Gui::Labels()[0];
    EXPECT_EQ(Gui::TextOf(label), "16.7 ms (60 fps)");
    EXPECT_FLOAT_EQ(label.rect.height, 38);
    EXPECT_FLOAT_EQ(label.style.fontSize, 38);
    EXPECT_EQ(label.style.alignment, TextAnchor::UpperLeft);

    // The smoothed value has settled near 1/60 second, and the steps below last 1/30. Progress is
    // measured as a share of that difference.
    const float before = fps.SmoothedFrameTime();
    const float change = 1.0f / 30.0f - before;
    for (int frame = 1; frame <= 22; ++frame) {
        world.Step(1.0f / 30.0f);
        const float covered = (fps.SmoothedFrameTime() - before) / change;
        if (frame == 21) {
            EXPECT_LT(covered, 0.9f);
        } else if (frame == 22) {
            EXPECT_GE(covered, 0.9f);
        }
    }
}

// Makes the input of one frame, with left alt up or down. Other keys stay as a fresh InputFrame
// has them.
InputFrame AltHeld(bool held, Vector2 mouseDelta = {}) {
    InputFrame f;
    f.keysHeld.set(static_cast<size_t>(KeyIndex("left alt")), held);
    f.mouseDelta = mouseDelta;
    return f;
}

TEST(FPSCamera, MouseTurnsTheMainCameraWhileLockedAndLeftAltToggles) {
    World world;
    GameObject& cam = world.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    world.CreateGameObject("FreeLook").AddComponent<FPSCamera>();
    // Clears input left by an earlier test, since this state outlives the World.
    Input::Reset();
    world.Step();
    EXPECT_TRUE(FPSCamera::CursorLocked());

    const float yawPerStep = 10 * Input::kMouseAxisPerPixel * 5.0f;  // 10 pixels right
    // Applies a 10 pixel move and returns the turn made in that one step. DeltaAngle keeps the
    // result right across the full circle: from 359 to 1 degree counts as 2, not -358.
    auto moveAndYaw = [&](InputFrame f) {
        f.mouseDelta = {10, 0};
        const float y0 = cam.GetTransform().EulerAngles().y;
        Input::Apply(f);
        world.Step();
        return Mathf::DeltaAngle(y0, cam.GetTransform().EulerAngles().y);
    };
    EXPECT_NEAR(moveAndYaw(AltHeld(false)), yawPerStep, 1e-3f);
    // The cursor starts locked, so the first press frees it and the second locks it again. Press
    // and release need a step each, or the component would not see the key change.
    for (bool lockedAfter : {false, true}) {
        Input::Apply(AltHeld(true));
        world.Step();
        Input::Apply(AltHeld(false));  // released
        world.Step();
        EXPECT_EQ(FPSCamera::CursorLocked(), lockedAfter);
        EXPECT_NEAR(moveAndYaw(AltHeld(false)), lockedAfter ? yawPerStep : 0.0f, 1e-3f);
    }
}

// A walker on a baked 30 by 30 ground. The bake comes before the agent is added, and an error in
// it ends SetUp at once.
class NavigateToTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.CreateGameObject("Ground").AddComponent<NavMeshSurface>().size = {30, 0, 30};
        ASSERT_EQ(NavigationSystem::Of(world).BakeScene(world).Error(), "");
        walker = &world.CreateGameObject("Walker");
        agent = &walker->AddComponent<NavMeshAgent>();
    }
    // The component as a scene load makes it: targets below the walker.
    NavigateToTarget& AddWanderer(std::vector<Vector3> points) {
        world.BeginConstruction();
        auto& w = walker->AddComponent<NavigateToTarget>();
        for (size_t i = 0; i < points.size(); ++i) {
            // The targets start as children of the walker and would move along with it if they
            // stayed so. SetPosition places them in world space, whatever the parent's own place.
            GameObject& t = world.CreateGameObject("Target" + std::to_string(i), &walker->GetTransform());
            t.GetTransform().SetPosition(points[i]);
            w.targets.emplace_back(&t.GetTransform());
        }
        world.EndConstruction();
        return w;
    }
    World world;
    GameObject* walker = nullptr;
    NavMeshAgent* agent = nullptr;
};

TEST_F(NavigateToTargetTest, WithTwoTargetsOnlyTheFirstIsEverWalkedTo) {
    AddWanderer({{8, 0, 0}, {-8, 0, 0}});
    // 1200 frames are 20 seconds, and the destination is checked in each one, so even a brief
    // switch to the second target would fail the test.
    for (int f = 0; f < 60 * 20; ++f) {
        world.Step();
        EXPECT_LT(Vector3::Distance(agent->Destination(), {8, 0, 0}), 0.3f);
    }
    EXPECT_LT(Vector3::Distance(walker->GetTransform().Position(), {8, 0, 0}), 0.5f);
    // The points were let go of, so they stayed put while the walker moved.
    EXPECT_EQ(world.Find("Target1")->GetTransform().Position(), Vector3(-8, 0, 0));
}

TEST_F(NavigateToTargetTest, KeepsADestinationFurtherThanOneUnitAway) {
    AddWanderer({{3, 0, 0}, {-3, 0, 0}});
    world.Step();
    // At one unit per second the walker covers at most about 3 of the 12 units in three seconds.
    // It stays well over one unit away, so the component has no reason to replace the destination
    // set by hand.
    agent->SetSpeed(1.0f);
    ASSERT_TRUE(agent->SetDestination({0, 0, 12}));
    world.RunSeconds(3.0);  // checks every frame from 1 s on
    EXPECT_LT(Vector3::Distance(agent->Destination(), {0, 0, 12}), 0.3f);
}

TEST_F(NavigateToTargetTest, WithoutTargetsItSwitchesItselfOff) {
    NavigateToTarget& w = AddWanderer({});
    // No step runs first: the component must already be off when construction ends.
    EXPECT_FALSE(w.IsEnabled());
}

}  // namespace
