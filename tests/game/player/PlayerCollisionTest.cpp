/*
 * Moves a keeper with a physics body through trigger zones and checks what each zone's owner is
 * told and what feedback the player gets. The owners append their calls to one shared list, so a
 * test can compare the exact order of entering and leaving. One shared flag decides whether owners
 * accept or refuse; haptics, log lines and a sound counter show the response. The fixture points
 * the shared list at its own vector before any zone can be entered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/input/Input.h"
#include "engine/input/Joystick.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/World.h"
#include "input/InputSystem.h"
#include "input/ScriptedInput.h"
#include "player/Operation.h"
#include "player/PlayerCollision.h"
#include "player/PlayerMovements.h"
#include "player/ZoneTargets.h"
#include "support/InstalledDevices.h"

using namespace engine;

namespace {

// Every zone owner writes "<owner>.<operation>" here.
std::vector<std::string>* gCalls = nullptr;
// Writes through the pointer unchecked, so owners may be called only between SetUp and TearDown.
void Called(const char* what) {
    gCalls->push_back(what);
}
// What the refusable owners answer.
bool gAccept = true;

// Building, seat upgrades and level-ups answer with the shared flag. Starting a ride by hand
// returns nothing, so that zone has no refusal to report.
class StandInRide : public RideZoneTarget {
    PARK_COMPONENT(StandInRide, RideZoneTarget)
public:
    bool BuildRide() override {
        Called("ride.BuildRide");
        return gAccept;
    }
    void CancelBuildRide() override { Called("ride.CancelBuildRide"); }
    void StartRideManual() override { Called("ride.StartRideManual"); }
    void CancelStartRideManual() override { Called("ride.CancelStartRideManual"); }
    bool StartUpgradeSeats() override {
        Called("ride.StartUpgradeSeats");
        return gAccept;
    }
    void CancelUpgradeSeats() override { Called("ride.CancelUpgradeSeats"); }
    bool StartLevelUp() override {
        Called("ride.StartLevelUp");
        return gAccept;
    }
    void CancelLevelUp() override { Called("ride.CancelLevelUp"); }
};
class StandInUnlock : public UnlockZoneTarget {
    PARK_COMPONENT(StandInUnlock, UnlockZoneTarget)
public:
    bool StartUnLock() override {
        Called("unlock.StartUnLock");
        return gAccept;
    }
    void CancelStartUnLock() override { Called("unlock.CancelStartUnLock"); }
};
class StandInChest : public ChestZoneTarget {
    PARK_COMPONENT(StandInChest, ChestZoneTarget)
public:
    void Collect() override { Called("chest.Collect"); }
};
class StandInPile : public CashPileZoneTarget {
    PARK_COMPONENT(StandInPile, CashPileZoneTarget)
public:
    void CollectMoney() override { Called("pile.CollectMoney"); }
};
// Not a component: a single global object that the zones reach through the slot installed in
// SetUp, not through a field of the operation.
struct StandInHire final : HireZoneTarget {
    bool StartAddingManager() override {
        Called("hire.StartAddingManager");
        return gAccept;
    }
    void CancelStartAddingManager() override { Called("hire.CancelStartAddingManager"); }
    int64_t OfferPrice() const override { return 15000; }
} gHire;
struct StandInSpyGlass final : SpyGlassZoneTarget {
    void StartZoomOut() override { Called("spy.StartZoomOut"); }
    void CancelStartZoomOut() override { Called("spy.CancelStartZoomOut"); }
} gSpyGlass;
// Counted apart from the call list, so a refusal does not disturb the expected order of calls.
// SetUp leaves the count alone, so tests must compare differences.
size_t gRefusedSounds = 0;
struct StandInSound final : SoundZoneTarget {
    void Collect() override { Called("sound.Collect"); }
    void Refused() override { ++gRefusedSounds; }
} gSound;

// Sets its body's velocity every physics step.
class Walker : public Behaviour {
    PARK_COMPONENT(Walker, Behaviour)
public:
    Vector3 velocity;
    // Setting it anew each step keeps the speed constant whatever contacts do to the body, and a
    // zero velocity stops the keeper at the next physics step.
    void FixedUpdate() override { GetComponent<Rigidbody>()->SetVelocity(velocity); }
};

// Compared with whole log lines, so markup and spelling must match exactly.
const std::string kNoo = "<color=#00cc00><b>NOO!!</b></color>";

struct Zones : ::testing::Test, InstalledDevices {
    std::vector<std::string> calls;
    World world;
    GameObject* keeper = nullptr;
    Walker* walker = nullptr;

    void SetUp() override {
        gCalls = &calls;
        gAccept = true;
        // The slots take functions that return pointers to globals, so what they hand out outlives
        // each test's world.
        ZoneTargetSlot<HireZoneTarget>::Install([]() -> HireZoneTarget* { return &gHire; });
        ZoneTargetSlot<SpyGlassZoneTarget>::Install([]() -> SpyGlassZoneTarget* { return &gSpyGlass; });
        ZoneTargetSlot<SoundZoneTarget>::Install([]() -> SoundZoneTarget* { return &gSound; });
        // Lines from an earlier test would otherwise be counted by Noos().
        Log::ClearRecent();

        keeper = &world.CreateGameObject("Keeper");
        keeper->SetTag("Player");
        // Two units short of the near face of a zone centred at 0, so the keeper starts outside
        // and has to walk in.
        keeper->GetTransform().SetPosition({-3, 1, 0});
        auto& body = keeper->AddComponent<Rigidbody>();
        // The world has no floor, so gravity would drop the keeper below the zones. Frozen
        // rotation keeps the capsule upright.
        body.useGravity = false;
        body.SetFreezeRotation(true);
        keeper->AddComponent<CapsuleCollider>();
        keeper->AddComponent<PlayerCollision>();
        walker = &keeper->AddComponent<Walker>();
    }
    // The vector dies with the fixture, so the global pointer must not keep its address.
    void TearDown() override { gCalls = nullptr; }

    // A 2 x 2 x 2 trigger zone centred at x; owners are added by the caller.
    Operation& Zone(const std::string& name, OperationType type, float x) {
        GameObject& z = world.CreateGameObject(name);
        z.GetTransform().SetPosition({x, 1, 0});
        auto& box = z.AddComponent<BoxCollider>();
        // Reaches one unit to each side of the centre: a zone at x = 4 covers 3 to 5.
        box.size = {2, 2, 2};
        box.isTrigger = true;
        Operation& op = z.AddComponent<Operation>();
        op.type = type;
        return op;
    }
    // A zone with its owner in place.
    Operation& OwnedZone(const std::string& name, OperationType type, float x) {
        Operation& op = Zone(name, type, x);
        GameObject& z = op.GetGameObject();
        switch (type) {
            case OperationType::build:
            case OperationType::RideStart:
            case OperationType::UpgradeSeats:
            case OperationType::UpgradeLevel:
                // Four kinds share this owner type. Each zone gets a ride of its own, but all of
                // them write the same "ride." prefix, so the list tells rides apart only by
                // operation.
                op.ride = &world.CreateGameObject("Ride").AddComponent<StandInRide>();
                break;
            case OperationType::UnLockPart2:
                op.unlockpart = &world.CreateGameObject("Part2").AddComponent<StandInUnlock>();
                break;
            case OperationType::Chest:
                op.chest = &world.CreateGameObject("Chest").AddComponent<StandInChest>();
                break;
            case OperationType::CollectMoney: {
                // The cash pile sits on the zone's parent object.
                GameObject& pile = world.CreateGameObject("Pile");
                pile.GetTransform().SetPosition({x, 1, 0});
                pile.AddComponent<StandInPile>();
                z.GetTransform().SetParent(&pile.GetTransform());
                break;
            }
            case OperationType::AddManager:
            // Their owners come from the installed slots, so there is nothing to attach.
            case OperationType::SpyGlass:
                break;
        }
        return op;
    }
    size_t Noos() const {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const LogLine& l : Log::Recent()) n += l.text == kNoo;
        return n;
    }
    // Walks until the zone owners were called `count` times (at most `limit` frames).
    void WalkUntilCalls(size_t count, int limit = 300) {
        // Stops in the very frame the count is reached, so callers can time what follows from the
        // moment of entry. The default limit of 300 frames is 5 s.
        for (int i = 0; i < limit && calls.size() < count; ++i) world.Step();
        // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
        ASSERT_EQ(calls.size(), count);
    }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST_F(Zones, WalkingThroughEveryKindEntersAndLeavesEachOwnerOnce) {
    const OperationType kinds[] = {
        OperationType::build,      OperationType::RideStart,    OperationType::CollectMoney,
        OperationType::AddManager, OperationType::SpyGlass,     OperationType::UnLockPart2,
        OperationType::Chest,      OperationType::UpgradeSeats, OperationType::UpgradeLevel};
    float x = 0;
    for (OperationType kind : kinds) {
        OwnedZone("Operation " + std::to_string(static_cast<int>(kind)), kind, x);
        // Zones 2 wide at a spacing of 4 leave a gap of 2, so the keeper is out of one before he
        // enters the next and the calls cannot interleave.
        x += 4;
    }
    // Zones whose names do not begin with "Operation" are never zones, even
    // with an Operation and an owner.
    OwnedZone("BuildOperation", OperationType::build, x);
    // Differs from a valid name only in its first letter, so the prefix check must respect case.
    OwnedZone("operation", OperationType::RideStart, x + 4);

    walker->velocity = {6, 0, 0};
    // 8 s at 6 units per second is 48 units, from -3 to about 45. With nine kinds x is 36, so the
    // last zone ends at 41 and the check below asks for more than 42.
    world.RunSeconds(8.0);
    ASSERT_GT(keeper->GetTransform().Position().x, x + 6);

    EXPECT_EQ(calls, (Calls{"ride.BuildRide", "ride.CancelBuildRide",                    //
                            "ride.StartRideManual", "ride.CancelStartRideManual",        //
                            "pile.CollectMoney", "sound.Collect",                        // nothing on leaving
                            "hire.StartAddingManager", "hire.CancelStartAddingManager",  //
                            "spy.StartZoomOut", "spy.CancelStartZoomOut",                //
                            "unlock.StartUnLock", "unlock.CancelStartUnLock",            //
                            "chest.Collect",                                             // nothing on leaving
                            "ride.StartUpgradeSeats", "ride.CancelUpgradeSeats",         //
                            "ride.StartLevelUp", "ride.CancelLevelUp"}));
    // Selection on the start, collect, overview and chest zones; the others
    // started, so no failure.
    EXPECT_EQ(services.haptics->Count(HapticKind::Selection), 4u);
    // The total equals the Selection count, so no other kind of haptic was played.
    EXPECT_EQ(services.haptics->plays.size(), 4u);
    EXPECT_EQ(Noos(), 0u);
}

TEST_F(Zones, RefusedZoneBuzzesAndSoundsOnlyWhenTheKeeperStandsStillThere) {
    // A buzz is expected only where the owner refuses and the keeper stops; the fourth case
    // refuses but lets him walk on.
    struct Case {
        OperationType type;
        bool accept;
        bool stop;
        bool buzz;
    } cases[] = {
        {OperationType::build, false, true, true},        {OperationType::AddManager, false, true, true},
        {OperationType::UnLockPart2, false, true, true},  {OperationType::build, false, false, false},
        {OperationType::UpgradeSeats, false, true, true}, {OperationType::UpgradeSeats, true, true, false},
        {OperationType::build, true, true, false},        {OperationType::UnLockPart2, true, true, false},
        {OperationType::UpgradeLevel, false, true, true}, {OperationType::UpgradeLevel, true, true, false},
    };
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        SCOPED_TRACE(c.accept ? "accepted" : "refused");
        SCOPED_TRACE(c.stop ? "stops" : "walks on");
        gAccept = c.accept;
        OwnedZone("Operation", c.type, x);
        // Drops the leave call of the previous zone, so that the first call counted below is the
        // entry into this one.
        calls.clear();
        // These totals run on through all the cases, so each case looks only at its own increase.
        size_t failures = services.haptics->Count(HapticKind::Failure), noos = Noos(),
               sounds = gRefusedSounds;
        walker->velocity = {6, 0, 0};
        WalkUntilCalls(1);
        if (c.stop) walker->velocity = {};
        // The check comes 0.15 s (9 frames) after entering, not before.
        world.RunFrames(7);
        EXPECT_EQ(services.haptics->Count(HapticKind::Failure), failures);
        // 7 + 4 = 11 frames, which puts the check at frame 9 between the two readings. Walking on
        // covers about 1.1 units by then, still inside the 2-unit zone.
        world.RunFrames(4);
        EXPECT_EQ(services.haptics->Count(HapticKind::Failure) - failures, c.buzz ? 1u : 0u);
        EXPECT_EQ(Noos() - noos, c.buzz ? 1u : 0u);
        EXPECT_EQ(gRefusedSounds - sounds, c.buzz ? 1u : 0u);  // the "not yet" sound with the buzz
        // On to the next zone, past this one.
        walker->velocity = {6, 0, 0};
        // 4.8 units at this speed, enough to clear the zone from wherever the keeper stood in it.
        world.RunSeconds(0.8);
        // The next zone's near face is then 2 units ahead, so it is entered by walking and not
        // created around the keeper.
        x = keeper->GetTransform().Position().x + 3;
    }
    // None of the kinds listed here plays a Selection on entry.
    EXPECT_EQ(services.haptics->Count(HapticKind::Selection), 0u);
}

// A keeper still walking 0.15 s after entering a refused zone gets the
// buzz when he stops inside it: once for each stop, none after leaving.
TEST_F(Zones, RefusedZoneBuzzesWhenTheKeeperStopsInsideItLater) {
    gAccept = false;
    OwnedZone("Operation", OperationType::build, 0);
    auto failures = [&] { return services.haptics->Count(HapticKind::Failure); };
    walker->velocity = {2, 0, 0};
    WalkUntilCalls(1);
    // 0.4 s at 2 units per second is 0.8 units, so the keeper is well past the 0.15 s check but
    // has not crossed the zone.
    world.RunSeconds(0.4);  // still walking at the check
    EXPECT_EQ(failures(), 0u);

    walker->velocity = {};
    world.RunFrames(3);
    EXPECT_EQ(failures(), 1u);
    EXPECT_EQ(Noos(), 1u);
    world.RunSeconds(1.0);  // standing on gives nothing more
    EXPECT_EQ(failures(), 1u);

    walker->velocity = {2, 0, 0};  // a step on, still inside, and a stop
    // Only 0.2 units further, about 1 in all, which keeps him inside for the second stop.
    world.RunSeconds(0.1);
    walker->velocity = {};
    world.RunFrames(3);
    EXPECT_EQ(failures(), 2u);
    // No leave and no second entry, so both buzzes came from a single visit.
    EXPECT_EQ(calls, (Calls{"ride.BuildRide"}));

    walker->velocity = {6, 0, 0};  // out, and a stop beyond it
    // The second call is the leave, so the stop that follows happens outside.
    WalkUntilCalls(2);
    world.RunSeconds(0.2);
    walker->velocity = {};
    world.RunSeconds(0.5);
    EXPECT_EQ(failures(), 2u);
    EXPECT_EQ(Noos(), 2u);
}

TEST_F(Zones, EnablingAZoneAroundAStandingKeeperEntersIt) {
    keeper->GetTransform().SetPosition({0, 1, 0});
    gAccept = false;
    Operation& build = OwnedZone("Operation build", OperationType::build, 0);
    Operation& start = OwnedZone("Operation start", OperationType::RideStart, 0.5f);
    auto* buildBox = build.GetComponent<BoxCollider>();
    auto* startBox = start.GetComponent<BoxCollider>();
    // Both boxes go off before the first step, otherwise the keeper standing in them would enter
    // at once.
    buildBox->SetEnabled(false);
    startBox->SetEnabled(false);
    world.RunFrames(10);
    EXPECT_TRUE(calls.empty());

    startBox->SetEnabled(true);
    buildBox->SetEnabled(true);
    world.RunFrames(2);
    Calls entered = calls;
    // The order of two entries within one step is not part of what is tested, so the list is
    // sorted before comparing.
    std::sort(entered.begin(), entered.end());  // both in the same physics step
    EXPECT_EQ(entered, (Calls{"ride.BuildRide", "ride.StartRideManual"}));
    EXPECT_EQ(services.haptics->Count(HapticKind::Selection), 1u);
    // Together with the 2 frames above this passes the check at frame 9. Only the refused build
    // zone buzzes; the ride start cannot refuse.
    world.RunFrames(12);
    EXPECT_EQ(services.haptics->Count(HapticKind::Failure), 1u);
    EXPECT_EQ(Noos(), 1u);

    // Switching a zone off sends no leave; leaving the other one cancels it.
    buildBox->SetEnabled(false);
    // Sideways along z, where the zone reaches just 1 unit from the centre, so 6 units take the
    // keeper out.
    walker->velocity = {0, 0, 6};
    world.RunSeconds(1.0);
    // Exactly three calls means the disabled build zone sent no cancel; it also guards the index
    // below.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2], "ride.CancelStartRideManual");
}

TEST_F(Zones, TheKeeperWalkedByTheStickPassesOneZoneAndStaysInAnother) {
    // The keeper steers itself from the on-screen stick, as in play.
    walker->SetEnabled(false);
    // Input is shared by the whole process, so it is cleared here and again at the end to keep
    // stick state from leaking between tests.
    Input::Reset();
    auto& script = InputSystem::Of(world).UseSource<ScriptedInput>();
    auto& moves = keeper->AddComponent<PlayerMovements>();
    moves.speed = 250;  // 5 world units per second at full stick
    moves.leftRightSpeed = 360;
    moves.anim = &keeper->AddComponent<Animator>();
    moves.joyStick = &world.CreateGameObject("Joystick").AddComponent<Joystick>();

    gAccept = false;  // the build zone is refused: walking through must not buzz
    OwnedZone("OperationBuild", OperationType::build, 0);
    OwnedZone("OperationStart", OperationType::RideStart, 6);
    // Midway between the build zone, which ends at 1, and the start zone, which begins at 5, so
    // the first walk ends outside both.
    world.CreateGameObject("Beyond").GetTransform().SetPosition({3, 1, 0});
    world.CreateGameObject("StartSpot").GetTransform().SetPosition({6, 1, 0});

    script.At(0.0, ScriptedInput::WalkTo("/Beyond"));
    auto walk = [&] {
        // Gives up after 600 frames, 10 s, so a keeper who never arrives fails the test instead of
        // hanging it.
        for (int i = 0; i < 600 && !script.Finished(); ++i) world.Step();
        ASSERT_TRUE(script.Finished());
    };
    walk();
    EXPECT_EQ(calls, (Calls{"ride.BuildRide", "ride.CancelBuildRide"}));
    // Well past the 0.15 s check, so a late buzz from the refused zone would show here.
    world.RunSeconds(0.5);
    EXPECT_EQ(services.haptics->Count(HapticKind::Failure), 0u);
    EXPECT_EQ(Noos(), 0u);

    // Script times count from the start of the world, so the second walk is set for the current
    // time.
    script.At(world.GetTime().unscaledTime, ScriptedInput::WalkTo("/StartSpot"));
    walk();
    world.RunSeconds(1.0);
    // Without a cancel at the end of the list, the keeper is still inside the start zone a second
    // after arriving.
    EXPECT_EQ(calls, (Calls{"ride.BuildRide", "ride.CancelBuildRide", "ride.StartRideManual"}));
    EXPECT_EQ(services.haptics->Count(HapticKind::Selection), 1u);
    EXPECT_EQ(keeper->GetComponent<Rigidbody>()->Velocity(), Vector3());
    EXPECT_NEAR(keeper->GetTransform().Position().x, 6.0f, 0.3f);
    Input::Reset();
}
