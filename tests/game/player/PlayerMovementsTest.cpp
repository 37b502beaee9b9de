#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/World.h"
#include "input/InputSystem.h"
#include "player/PlayerMovements.h"

using namespace engine;

namespace {

// A thumb on the screen: whether it touches, and where the stick points.
class Thumb final : public InputSource {
public:
    bool touching = false;
    Vector2 stick{};
    void Poll(World&, InputFrame& frame) override {
        frame.mouseHeld[0] = touching;
        frame.hasScriptedStick = true;
        frame.scriptedStick = stick;
    }
};

// Angle in degrees between the keeper's forward axis and a direction in X/Z.
float AngleTo(const Transform& t, Vector3 direction) {
    Vector3 f = t.Forward();
    float c = Vector3::Dot(f.Normalized(), direction.Normalized());
    return std::acos(std::fmin(1.0f, std::fmax(-1.0f, c))) * Mathf::kRad2Deg;
}

struct Keeper : ::testing::Test {
    World world;
    Thumb* thumb = nullptr;
    GameObject* keeper = nullptr;
    GameObject* introCam = nullptr;
    PlayerMovements* moves = nullptr;
    Rigidbody* body = nullptr;
    Animator* anim = nullptr;

    void SetUp() override {
        Input::Reset();
        thumb = &InputSystem::Of(world).UseSource<Thumb>();
        auto& stick = world.CreateGameObject("Joystick").AddComponent<Joystick>();
        introCam = &world.CreateGameObject("IntroCam");

        keeper = &world.CreateGameObject("Keeper");
        keeper->SetTag("Player");
        keeper->GetTransform().SetPosition({0, 1, 0});
        body = &keeper->AddComponent<Rigidbody>();
        body->useGravity = false;
        body->SetFreezeRotation(true);
        keeper->AddComponent<CapsuleCollider>();
        anim = &keeper->AddComponent<Animator>();
        moves = &keeper->AddComponent<PlayerMovements>();
        moves->speed = 250;  // full stick: 250 x 0.02 s = 5 world units per second
        moves->leftRightSpeed = 90;
        moves->anim = anim;
        moves->joyStick = &stick;
        moves->camIntro = introCam;
    }
    void TearDown() override { Input::Reset(); }
    Vector3 Position() const { return keeper->GetTransform().Position(); }
};

}  // namespace

TEST_F(Keeper, HoldsStillForAQuarterSecondThenWalksAndTurnsTowardTheReversedStick) {
    thumb->touching = true;
    thumb->stick = {1, 0};
    world.RunFrames(15);  // 0.25 s
    EXPECT_FALSE(moves->isMove);
    EXPECT_TRUE(introCam->ActiveSelf());
    EXPECT_EQ(Position(), Vector3(0, 1, 0));
    EXPECT_EQ(AngleTo(keeper->GetTransform(), Vector3::Forward()), 0.0f);

    world.RunFrames(3);
    EXPECT_TRUE(moves->isMove);
    EXPECT_FALSE(introCam->ActiveSelf());
    world.RunFrames(30);  // half a second more
    EXPECT_NEAR(body->Velocity().x, 5.0f, 1e-4f);
    EXPECT_EQ(body->Velocity().y, 0.0f);
    EXPECT_GT(Position().x, 2.0f);
    EXPECT_NEAR(Position().z, 0.0f, 1e-4f);
    // 90 degrees a second: about half way round toward -X.
    float turned = AngleTo(keeper->GetTransform(), Vector3::Forward());
    EXPECT_NEAR(turned, 45.0f, 6.0f);
    EXPECT_NEAR(AngleTo(keeper->GetTransform(), Vector3::Left()), 90.0f - turned, 0.1f);

    world.RunSeconds(1.0);
    EXPECT_NEAR(AngleTo(keeper->GetTransform(), Vector3::Left()), 0.0f, 0.1f);

    // A centred stick stops the keeper and keeps its facing.
    thumb->stick = {0, 0};
    Quaternion facing = keeper->GetTransform().Rotation();
    world.RunFrames(30);
    EXPECT_EQ(body->Velocity(), Vector3());
    EXPECT_EQ(keeper->GetTransform().Rotation(), facing);

    // Up the stick: +Z travel, facing -Z.
    thumb->stick = {0, 1};
    world.RunSeconds(2.5);
    EXPECT_NEAR(body->Velocity().z, 5.0f, 1e-4f);
    EXPECT_NEAR(AngleTo(keeper->GetTransform(), Vector3::Back()), 0.0f, 0.1f);
}

TEST_F(Keeper, RunAnimationFollowsTheSpeedWhileTheScreenIsHeld) {
    moves->speed = 50;  // full stick: 1 world unit per second
    world.RunFrames(20);
    struct Case {
        float stick;
        bool isRun;
        float runSpeed;
    } cases[] = {{0.35f, true, 1.0f},
                 {0.3f, false, 1.0f},
                 {0.5f, true, 0.5f},
                 {1.0f, true, 1.0f},
                 {0.0f, false, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stick);
        thumb->touching = true;
        thumb->stick = {c.stick, 0};
        world.RunFrames(5);
        EXPECT_NEAR(body->Velocity().Magnitude(), c.stick, 1e-5f);
        EXPECT_EQ(anim->GetBool("IsRun"), c.isRun);
        EXPECT_NEAR(anim->GetFloat("RunSpeed"), c.runSpeed, 1e-5f);
    }
}

TEST_F(Keeper, KeysAndAControllerRunTheKeeperByTheSameThresholds) {
    // No thumb on the screen: the stick is deflected by keys or a controller.
    moves->speed = 50;  // full stick: 1 world unit per second
    world.RunFrames(20);
    const struct {
        float stick;
        bool isRun;
        float runSpeed;
    } cases[] = {{0.35f, true, 1.0f}, {0.3f, false, 1.0f}, {0.5f, true, 0.5f}, {1.0f, true, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stick);
        thumb->stick = {0, c.stick};
        world.RunFrames(5);
        EXPECT_EQ(anim->GetBool("IsRun"), c.isRun);
        EXPECT_NEAR(anim->GetFloat("RunSpeed"), c.runSpeed, 1e-5f);
    }
    // Letting go of the keys stops the run with the keeper.
    thumb->stick = {0, 0};
    world.RunFrames(2);
    EXPECT_FALSE(anim->GetBool("IsRun"));
    EXPECT_EQ(body->Velocity(), Vector3());
}

TEST_F(Keeper, LiftingTheThumbStopsTheKeeperAtOnce) {
    thumb->touching = true;
    thumb->stick = {1, 0};
    world.RunSeconds(1.0);
    ASSERT_TRUE(anim->GetBool("IsRun"));

    // The release frame's update stops the body after its physics steps ran.
    thumb->touching = false;
    world.Step();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_EQ(body->Velocity(), Vector3());
    EXPECT_FALSE(anim->GetBool("IsRun"));
    // The next physics step reads the stick again.
    double lastStep = world.GetTime().fixedTime;
    while (world.GetTime().fixedTime == lastStep) world.Step();
    EXPECT_NEAR(body->Velocity().x, 5.0f, 1e-4f);
    // A stick still deflected with the screen free (keys, a controller)
    // runs the keeper again from the next frame.
    world.Step();
    EXPECT_TRUE(anim->GetBool("IsRun"));
}

TEST_F(Keeper, SetMoveFalseFreezesTheKeeperAndClearsTheRun) {
    thumb->touching = true;
    thumb->stick = {0, -1};
    world.RunSeconds(1.0);
    ASSERT_TRUE(anim->GetBool("IsRun"));
    anim->SetFloat("RunSpeed", 3.0f);

    moves->SetMove(false, MoveHold::Ride);
    EXPECT_FALSE(anim->GetBool("IsRun"));
    Vector3 at = Position();
    Quaternion facing = keeper->GetTransform().Rotation();
    thumb->stick = {1, 0};
    world.RunSeconds(1.0);
    EXPECT_EQ(body->Velocity(), Vector3());
    EXPECT_EQ(Position(), at);
    EXPECT_EQ(keeper->GetTransform().Rotation(), facing);
    EXPECT_FALSE(anim->GetBool("IsRun"));
    EXPECT_EQ(anim->GetFloat("RunSpeed"), 3.0f);

    moves->SetMove(true, MoveHold::Ride);
    world.RunFrames(5);
    EXPECT_NEAR(body->Velocity().x, 5.0f, 1e-4f);
    EXPECT_TRUE(anim->GetBool("IsRun"));
}

// Each reason holds the keeper on its own: with two holding, releasing one
// leaves him still, releasing the other lets him walk, in either order.
TEST_F(Keeper, TheKeeperWalksOnlyWhenNoReasonHoldsHim) {
    const MoveHold reasons[] = {MoveHold::Overview, MoveHold::Tutorial, MoveHold::Ride};
    thumb->touching = true;
    thumb->stick = {1, 0};
    world.RunSeconds(0.5);  // past the start hold
    for (MoveHold first : reasons) {
        for (MoveHold second : reasons) {
            if (first == second) continue;
            SCOPED_TRACE(static_cast<int>(first) * 10 + static_cast<int>(second));
            moves->SetMove(false, first);
            moves->SetMove(false, second);
            moves->SetMove(true, first);
            moves->SetMove(true, first);  // a second release changes nothing
            world.RunFrames(3);
            EXPECT_FALSE(moves->isMove);
            EXPECT_EQ(body->Velocity(), Vector3());
            moves->SetMove(true, second);
            world.RunFrames(3);
            EXPECT_TRUE(moves->isMove);
            EXPECT_NEAR(body->Velocity().x, 5.0f, 1e-4f);
        }
    }
}
