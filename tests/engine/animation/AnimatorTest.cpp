/*
 * Drives animators built from text definitions through whole world frames and checks which state,
 * parameters, clip time and hand goals result. Most tests get their animator from one helper,
 * change parameters, step the world and read the state afterwards, since a change of parameter
 * takes effect in the next step. Two small components stand in for game code that listens to state
 * changes and to the inverse kinematics pass. The parser is also tested alone, without a world.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "animation/AnimationSystem.h"
#include "animation/AnimatorController.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorIkReceiver.h"
#include "engine/animation/AnimatorRandom.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/World.h"

using namespace engine;

namespace {
// Fills in the definition on a template and returns the animator of a copy, so the definition is
// read from finished fields. The reference is valid while the world lives. When a test gives no
// default state, it relies on starting in the first state listed.
Animator& MakeAnimator(World& world, std::vector<std::string> params, std::vector<std::string> states,
                       std::vector<std::string> transitions, std::string defaultState = "") {
    auto& go = world.CreateTemplate("Figure");
    auto& a = go.AddComponent<Animator>();
    a.parameters = std::move(params);
    a.states = std::move(states);
    a.transitions = std::move(transitions);
    a.defaultState = std::move(defaultState);
    // Built from its scene fields, as a scene copy would be.
    auto& copy = world.Instantiate(go);
    return *copy.GetComponent<Animator>();
}

// Counts entries and exits of the state named in stateName, which must be set before the first
// step. Clearing the flag during the exit is what keeps an "Idle -> Wave: IsWave" transition from
// firing again.
class StateCounter : public StateMachineBehaviour {
    PARK_COMPONENT(StateCounter, StateMachineBehaviour)
public:
    int enters = 0, exits = 0;
    void OnStateEnter(Animator&, const AnimatorStateInfo&) override { ++enters; }
    void OnStateExit(Animator& a, const AnimatorStateInfo& info) override {
        ++exits;
        EXPECT_TRUE(info.IsName(stateName));
        a.SetBool("IsWave", false);  // clears its flag as a finished-callback would
    }
};

// Pins the right hand and the gaze to a target. The hook sets goals and weights anew on each call,
// because weights fall back to 0 in a pass where no receiver sets them. The target has to be set
// before the first step, as the hook reads it without a check.
class HandPinner : public Behaviour, public AnimatorIkReceiver {
    PARK_COMPONENT(HandPinner, Behaviour)
public:
    Transform* target = nullptr;
    int calls = 0;
    void OnAnimatorIK(int) override {
        ++calls;
        auto* a = GetComponent<Animator>();
        a->SetIKPositionWeight(AvatarIKGoal::RightHand, 1);
        a->SetIKRotationWeight(AvatarIKGoal::RightHand, 1);
        a->SetIKPosition(AvatarIKGoal::RightHand, target->Position());
        a->SetIKRotation(AvatarIKGoal::RightHand, target->Rotation());
        a->SetLookAtWeight(0.5f);
        a->SetLookAtPosition(target->Position());
    }
};
}  // namespace

TEST(Animator, ParametersByTypeWithDefaultsAndFirstUse) {
    World world;
    Animator& a =
        MakeAnimator(world, {"IsRun:bool", "RunSpeed:float=1", "IsRide:int=2", "Jump:trigger"}, {"Idle"}, {});
    ASSERT_TRUE(a.DefinitionErrors().empty());
    EXPECT_FALSE(a.GetBool("IsRun"));
    EXPECT_FLOAT_EQ(a.GetFloat("RunSpeed"), 1.0f);
    EXPECT_EQ(a.GetInteger("IsRide"), 2);

    a.SetBool("IsRun", true);
    a.SetFloat("RunSpeed", 0.5f);
    a.SetInteger("IsRide", 5);
    // The fraction is dropped, not rounded: 3.7 is read back as 3 below.
    a.SetFloat("IsRide", 3.7f);  // an int parameter stays whole
    a.SetTrigger("Jump");
    EXPECT_TRUE(a.GetBool("IsRun"));
    EXPECT_FLOAT_EQ(a.GetFloat("RunSpeed"), 0.5f);
    EXPECT_EQ(a.GetInteger("IsRide"), 3);
    // A trigger is read like a flag: true from SetTrigger until it is reset or a transition uses
    // it up.
    EXPECT_TRUE(a.GetBool("Jump"));
    a.ResetTrigger("Jump");
    EXPECT_FALSE(a.GetBool("Jump"));

    // Unknown names read as zero; setting one declares it.
    EXPECT_FALSE(a.HasParameter("Happy"));
    EXPECT_FALSE(a.GetBool("Happy"));
    a.SetBool("Happy", true);
    EXPECT_TRUE(a.HasParameter("Happy"));
    EXPECT_TRUE(a.GetBool("Happy"));
    // Four declared parameters and the newly set Happy make five.
    EXPECT_EQ(a.ParameterCount(), 5);
}

TEST(Animator, DefinitionErrorsNameTheEntry) {
    struct Case {
        std::vector<std::string> params, states, transitions;
        std::string defaultState, fragment;
    };
    // Each row breaks one thing and leaves the rest valid, because the loop demands exactly one
    // error. A new row must do the same, and its last string must be part of the expected message.
    const Case cases[] = {
        {{"IsRun"}, {"Idle"}, {}, "", "parameter 'IsRun'"},
        {{"IsRun:colour"}, {"Idle"}, {}, "", "unknown type 'colour'"},
        {{"Speed:float=fast"}, {"Idle"}, {}, "", "bad default 'fast'"},
        {{}, {"Idle:-1"}, {}, "", "state 'Idle:-1'"},
        {{}, {"Idle"}, {"Idle -> Run: IsRun"}, "", "unknown state 'Run'"},
        {{}, {"Idle", "Run"}, {"Idle Run"}, "", "expected 'FROM -> TO"},
        {{"Speed:float"}, {"Idle", "Run"}, {"Idle -> Run: Speed"}, "", "'Speed' is a number"},
        {{"IsRun:bool"}, {"Idle", "Run"}, {"Idle -> Run: IsRun > 1"}, "", "'IsRun' is a flag"},
        {{"Speed:float"}, {"Idle", "Run"}, {"Idle -> Run: Speed > quick"}, "", "bad number"},
        {{}, {"Idle", "Run"}, {"Idle -> Run: exit soon"}, "", "bad exit time"},
        {{}, {"Idle"}, {}, "Walk", "default state 'Walk'"},
    };
    for (const Case& c : cases) {
        AnimatorControllerParse p =
            AnimatorController::Parse(c.params, c.states, c.transitions, c.defaultState);
        // Stops the test before errors[0] is read from an empty list.
        ASSERT_EQ(p.errors.size(), 1u) << c.fragment;
        EXPECT_NE(p.errors[0].find(c.fragment), std::string::npos) << p.errors[0];
    }
}

TEST(Animator, TransitionsFollowTheirConditions) {
    World world;
    // Sit is never set here, so the Any transition stays quiet even though its other half, IsRide
    // == 0, holds from the start.
    Animator& a =
        MakeAnimator(world, {"Speed:float", "IsRun:bool"}, {"Idle", "Walk", "Run"},
                     {"Idle -> Walk: Speed > 0.1", "Walk -> Run: IsRun == true && Speed > 0.1",
                      "Run -> Walk: !IsRun", "Walk -> Idle: Speed < 0.1", "Any -> Idle: IsRide == 0 && Sit"},
                     "Idle");
    ASSERT_TRUE(a.DefinitionErrors().empty()) << a.DefinitionErrors()[0];
    world.Step();
    EXPECT_EQ(a.CurrentStateName(), "Idle");

    a.SetBool("IsRun", true);  // not from Idle: no transition tests it there
    world.Step();
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    // IsRun is still true from before, so both conditions of Walk -> Run hold as soon as Walk is
    // entered. That transition still waits for the next step.
    a.SetFloat("Speed", 0.5f);
    world.Step();
    EXPECT_EQ(a.CurrentStateName(), "Walk");  // one transition a frame
    world.Step();
    EXPECT_EQ(a.CurrentStateName(), "Run");
    a.SetBool("IsRun", false);
    world.Step();
    EXPECT_EQ(a.CurrentStateName(), "Walk");
    // Below 0.1 the way back to Idle opens; from Walk it takes a single step.
    a.SetFloat("Speed", 0.0f);
    world.Step();
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    // Undeclared names in conditions were declared by them: an int and a trigger.
    EXPECT_TRUE(a.HasParameter("IsRide"));
    EXPECT_TRUE(a.HasParameter("Sit"));
}

TEST(Animator, TriggerIsConsumedOnlyByTheTransitionThatTakesIt) {
    World world;
    // Busy starts as true through its default, so the first attempt to wave is blocked without any
    // call to SetBool.
    Animator& a = MakeAnimator(world, {"Wave:trigger", "Busy:bool=true"}, {"Idle", "Wave"},
                               {"Idle -> Wave: Wave && !Busy", "Wave -> Idle: exit 1"});
    world.Step();
    a.SetTrigger("Wave");
    world.Step();  // blocked by Busy: the trigger waits
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    EXPECT_TRUE(a.GetBool("Wave"));
    a.SetBool("Busy", false);
    world.Step();
    EXPECT_EQ(a.CurrentStateName(), "Wave");
    EXPECT_FALSE(a.GetBool("Wave"));
    // After one pass of the 1 s clip it goes back, and does not wave again.
    world.RunFrames(61);
    // 60 frames fill the 1 s clip and the 61st leaves room for the change of state. The five
    // frames after it would show a second wave if the trigger were still set.
    EXPECT_EQ(a.CurrentStateName(), "Idle");
    world.RunFrames(5);
    EXPECT_EQ(a.CurrentStateName(), "Idle");
}

TEST(Animator, StateBehavioursAndExitCallbacksFireOncePerExit) {
    World world;
    // Wave lasts 0.5 s, or 30 frames, and leaves after one full pass.
    Animator& a = MakeAnimator(world, {"IsWave:bool"}, {"Idle", "Wave:0.5"},
                               {"Idle -> Wave: IsWave", "Wave -> Idle: exit 1"});
    auto& counter = a.GetGameObject().AddComponent<StateCounter>();
    counter.stateName = "Wave";
    std::map<std::string, int> exits;
    // This callback hears of exits from every state, while the counter follows Wave alone. Hence
    // the map by state name.
    a.AddStateExitCallback(
        [&](Animator&, const AnimatorStateInfo& info) { exits[std::string(info.name)]++; });

    // Settles the figure in Idle, so that each round begins with a real exit from Idle.
    world.Step();
    for (int round = 1; round <= 3; ++round) {
        a.SetBool("IsWave", true);
        world.Step();
        EXPECT_EQ(a.CurrentStateName(), "Wave");
        // The clip ends after 0.5 s; leaving clears the flag, so the figure
        // stays idle instead of waving again.
        world.RunFrames(90);
        // 90 frames are three times the clip's length, so a flag left set would have started
        // another wave by now.
        EXPECT_EQ(a.CurrentStateName(), "Idle");
        EXPECT_FALSE(a.GetBool("IsWave"));
        EXPECT_EQ(counter.enters, round);
        EXPECT_EQ(counter.exits, round);
    }
    EXPECT_EQ(exits["Wave"], 3);
    // Each round leaves Idle once, on its way into Wave.
    EXPECT_EQ(exits["Idle"], 3);
}

TEST(Animator, PlaybackSpeedScalesNormalisedTime) {
    World world;  // 60 frames a second
    // A state is written as name, clip length in seconds and speed: Fast is a 2 s clip at speed 2.
    Animator& a = MakeAnimator(world, {}, {"Spin:2", "Fast:2:2", "Done"}, {"Spin -> Done: exit 3"});
    world.Step();
    a.SetSpeed(2.0f);
    world.RunFrames(30);
    // The first frame ran at speed 1: 1/60 s + 30 frames x 2/60 s of a 2 s clip.
    EXPECT_NEAR(a.NormalizedTime(), (1.0f + 60.0f) / 60.0f / 2.0f, 1e-4);

    // Play starts the state from time 0, so the half pass already spent in Spin does not carry
    // over.
    a.Play("Fast");
    world.Step();
    world.RunFrames(30);  // state speed 2 x animator speed 2 over 0.5 s of a 2 s clip
    EXPECT_EQ(a.CurrentStateName(), "Fast");
    // 30 frames at 4/60 s make 2 s, one whole pass. The single step before them adds 4/60 s, which
    // is 1/30 of the clip. Time counts on past 1 instead of wrapping.
    EXPECT_NEAR(a.NormalizedTime(), 1.0f + 1.0f / 30.0f, 1e-4);

    // Exit time in passes of the clip: 3 passes of 2 s at speed 0.5 = 12 s.
    a.Play("Spin");
    a.SetSpeed(0.5f);
    world.Step();
    // With the step above this makes 719 of the 720 frames, 2.996 passes, so the exit at 3 is not
    // yet reached. The two frames that follow go one past it, which leaves room for rounding.
    world.RunFrames(12 * 60 - 2);
    EXPECT_EQ(a.CurrentStateName(), "Spin");
    world.RunFrames(2);
    EXPECT_EQ(a.CurrentStateName(), "Done");
}

TEST(Animator, IkGoalsSetInTheHookAreWhatThePassHolds) {
    World world;
    Animator& a = MakeAnimator(world, {}, {"Hold"}, {});
    auto& bar = world.CreateGameObject("Bar");
    bar.GetTransform().SetPosition({1, 2, 3});
    auto& pinner = a.GetGameObject().AddComponent<HandPinner>();
    pinner.target = &bar.GetTransform();

    // One step runs the hook once, and the goals it set can be read afterwards.
    world.Step();
    EXPECT_EQ(pinner.calls, 1);
    EXPECT_EQ(a.GetIKPosition(AvatarIKGoal::RightHand), (Vector3{1, 2, 3}));
    EXPECT_FLOAT_EQ(a.GetIKPositionWeight(AvatarIKGoal::RightHand), 1.0f);
    EXPECT_FLOAT_EQ(a.LookAt().weight, 0.5f);
    EXPECT_FLOAT_EQ(a.GetIKPositionWeight(AvatarIKGoal::LeftHand), 0.0f);

    // A target moved during the frame is followed in that frame's pass.
    bar.GetTransform().SetPosition({4, 5, 6});
    world.Step();
    EXPECT_EQ(a.GetIKPosition(AvatarIKGoal::RightHand), (Vector3{4, 5, 6}));

    // A receiver that stops lets the figure animate freely: weights back to 0.
    pinner.SetEnabled(false);
    world.Step();
    // The count stays at 2, one call for each of the two earlier steps.
    EXPECT_EQ(pinner.calls, 2);
    EXPECT_FLOAT_EQ(a.GetIKPositionWeight(AvatarIKGoal::RightHand), 0.0f);
    EXPECT_FLOAT_EQ(a.LookAt().weight, 0.0f);

    pinner.SetEnabled(true);
    a.ikPass = false;
    // The receiver is enabled again, but with the pass switched off the hook is not called.
    world.Step();
    EXPECT_EQ(pinner.calls, 2);
}

TEST(Animator, SetBoolRandomPicksEachNameAndSetsIt) {
    World world;
    // A fixed seed gives the same picks on every run, so the spread checked below cannot fail by
    // chance.
    Random::Seed(42);
    Animator& a = MakeAnimator(world, {}, {"Idle"}, {});
    std::map<std::string, int> picks;
    for (int i = 0; i < 300; ++i) {
        // The list mixes ", " and "," on purpose: spaces around a name must not become part of it,
        // or the map would hold other keys.
        std::string name = SetBoolRandom(a, "Dance1, Dance2,Dance3", true);
        EXPECT_TRUE(a.GetBool(name)) << name;
        picks[name]++;
        // Clearing the flag makes the next GetBool prove that very pick and not an earlier one.
        SetBoolRandom(a, name, false);  // a one-name list always picks that name
        EXPECT_FALSE(a.GetBool(name));
    }
    ASSERT_EQ(picks.size(), 3u);
    // An even spread gives about 100 of 300 picks to each name; 60 leaves room for chance while
    // still catching a name that is rarely picked.
    for (const auto& [name, n] : picks) EXPECT_GT(n, 60) << name;
    EXPECT_EQ(SetBoolRandom(a, "", true), "");
}
