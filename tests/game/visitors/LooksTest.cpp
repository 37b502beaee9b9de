/*
 * Checks the components that vary how figures and cabins look, plus the waypoint mover, each in a
 * bare World without the game fixture. Components are added between BeginConstruction and
 * EndConstruction, so the fields a test sets are in place when the creation step reads them.
 * Because the choices are random, expectations test ranges, distinctness or "exactly one child
 * active" instead of a particular pick. Time-based behaviour is checked by stepping the world and
 * comparing its clock with the shortest and longest possible wait.
 */
#include <gtest/gtest.h>

#include "core/ExtensionMethods.h"
#include "engine/animation/Animator.h"
#include "engine/runtime/World.h"
#include "visitors/ActiveChildRandomWithAnim.h"
#include "visitors/MoveWithWayPoints.h"
#include "visitors/RandomAnim.h"
#include "visitors/RandomChildActive.h"
#include "visitors/UserEmoji.h"

using namespace engine;

namespace {

// Children are named after the parent plus an index, such as "CabinA0". The active flag sets their
// starting state, which decides what ActiveChild gives before a component has acted: -2 for
// several active children, -1 for inactive ones.
GameObject& WithChildren(World& world, const char* name, int children, bool active = true) {
    GameObject& go = world.CreateGameObject(name);
    for (int i = 0; i < children; ++i)
        world.CreateGameObject(name + std::to_string(i), &go.GetTransform()).SetActive(active);
    return go;
}

// Gives the index of the single active child, -1 when none is active and -2 when several are, so a
// result of 0 or more proves exactly one. It looks at each child's own flag, so it also works
// while the parent is inactive.
int ActiveChild(const GameObject& go) {
    int found = -1;
    for (int i = 0; i < go.GetTransform().ChildCount(); ++i)
        if (go.GetTransform().GetChild(i)->GetGameObject().ActiveSelf()) {
            if (found >= 0) return -2;  // more than one
            found = i;
        }
    return found;
}

// The component as a scene load makes it: fields first, then its creation step.
template <class F>
RandomChildActive& AddRandomChild(World& world, GameObject& go, F setFields) {
    world.BeginConstruction();
    RandomChildActive& r = go.AddComponent<RandomChildActive>();
    setFields(r);
    world.EndConstruction();
    return r;
}

TEST(RandomChildActive, ObjectsOfOneCategoryShowDifferentChildrenAndAreRegistered) {
    World world;
    GameObject& seat = world.CreateGameObject("Seat");
    GameObject& a = WithChildren(world, "CabinA", 3);
    GameObject& b = WithChildren(world, "CabinB", 3);
    for (GameObject* go : {&a, &b})
        AddRandomChild(world, *go, [&](RandomChildActive& r) {
            // The registry key joins this object's name and the component's own, giving
            // "SeatCabinA" and "SeatCabinB". The shared category is what makes the second pick
            // avoid the first; with three children there is always another one left.
            r.objName = &seat;
            r.categoryName = "Cabins";
        });
    const int ia = ActiveChild(a);
    const int ib = ActiveChild(b);
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    EXPECT_NE(ia, ib);
    EXPECT_EQ(ExtensionMethods::RandomChilds().at("SeatCabinA"), ia);
    EXPECT_EQ(ExtensionMethods::RandomChilds().at("SeatCabinB"), ib);
    EXPECT_EQ(ExtensionMethods::RandomChildsIndex().at("Cabins").size(), 2u);
}

TEST(RandomChildActive, FlagsDecideChildrenScaleAndRotation) {
    struct Case {
        const char* name;
        bool isStaticActive, isOverrideRotation, isLocalZeroEuler, isScaleOne;
        bool childrenUntouched;
        Vector3 worldEuler;  // expected afterwards
        Vector3 scale;
    };
    // The parent is turned 90 degrees about Y; the object 30 more about Y locally.
    const Case cases[] = {
        {"defaults", false, false, false, true, false, {0, 0, 0}, {1, 1, 1}},
        {"static", true, false, false, true, true, {0, 0, 0}, {1, 1, 1}},
        {"keep rotation", false, true, false, false, false, {0, 120, 0}, {2, 2, 2}},
        {"local zero", false, true, true, true, false, {0, 90, 0}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world;
        GameObject& parent = world.CreateGameObject("Ride");
        // The turned parent tells world from local rotation. By default the world angle becomes 0
        // in spite of the parent; keeping the rotation gives 90 + 30 = 120; a zeroed local angle
        // leaves the parent's 90. The starting scale of 2 likewise shows whether isScaleOne acted.
        parent.GetTransform().SetEulerAngles({0, 90, 0});
        GameObject& go = WithChildren(world, "Cabin", 3);
        go.GetTransform().SetParent(&parent.GetTransform(), false);
        go.GetTransform().SetLocalEulerAngles({0, 30, 0});
        go.GetTransform().SetLocalScale({2, 2, 2});
        RandomChildActive& r = AddRandomChild(world, go, [&](RandomChildActive& x) {
            x.isStaticActive = c.isStaticActive;
            x.isOverrideRotation = c.isOverrideRotation;
            x.isLocalZeroEuler = c.isLocalZeroEuler;
            x.isScaleOne = c.isScaleOne;
            x.isNotUnique = true;
        });
        if (c.childrenUntouched)
            EXPECT_EQ(ActiveChild(go), -2);  // all three still shown
        else
            EXPECT_GE(ActiveChild(go), 0);
        const Vector3 e = go.GetTransform().EulerAngles();
        // DeltaAngle compares around the circle, so an angle read back as just under 360 still
        // matches 0.
        EXPECT_NEAR(Mathf::DeltaAngle(e.y, c.worldEuler.y), 0.0f, 1e-3f);
        EXPECT_NEAR(Mathf::DeltaAngle(e.x, 0), 0.0f, 1e-3f);
        EXPECT_EQ(go.GetTransform().LocalScale(), c.scale);
        // A seated figure's variant: always exactly one child, the category ignored.
        const size_t registered = ExtensionMethods::RandomChilds().size();
        // Picks one child even in the static case, where creation left all three shown. The
        // registry size is compared with the value read just before, so entries left by earlier
        // cases do not matter.
        r.ChangeRandom();
        EXPECT_GE(ActiveChild(go), 0);
        EXPECT_EQ(ExtensionMethods::RandomChilds().size(), registered);
    }
}

TEST(RandomAnim, SpeedsComeFromTheirRanges) {
    World world;
    GameObject& fixed = world.CreateGameObject("Fixed");
    Animator& fixedAnim = fixed.AddComponent<Animator>();
    world.BeginConstruction();
    RandomAnim& r = fixed.AddComponent<RandomAnim>();
    // Equal bounds shrink the range to one value, which allows an exact comparison.
    r.minSpeed = r.maxSpeed = 1.1f;
    world.EndConstruction();
    EXPECT_EQ(fixedAnim.Speed(), 1.1f);

    // The children start inactive, so one being active at the end must come from the component's
    // pick.
    GameObject& figure = WithChildren(world, "Figure", 3, false);
    Animator& anim = figure.AddComponent<Animator>();
    world.BeginConstruction();
    auto& pick = figure.AddComponent<ActiveChildRandomWithAnim>();
    pick.anim = &anim;
    for (int i = 0; i < 3; ++i) pick.childs.emplace_back(&figure.GetTransform().GetChild(i)->GetGameObject());
    world.EndConstruction();
    EXPECT_GE(anim.Speed(), 0.775f);
    EXPECT_LE(anim.Speed(), 0.85f);
    EXPECT_GE(ActiveChild(figure), 0);
}

// One visitor with three emoji children. They start active, so Shown() would give -2 until the
// component has hidden them; waiting for a value of 0 or more therefore waits for exactly one
// emoji.
class UserEmojiTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& emojiParent = WithChildren(world, "Visitor", 3);
        visitor = &emojiParent;
        world.BeginConstruction();
        emoji = &visitor->AddComponent<UserEmoji>();
        for (int i = 0; i < 3; ++i)
            emoji->emojis.emplace_back(&visitor->GetTransform().GetChild(i)->GetGameObject());
        world.EndConstruction();
    }
    int Shown() const { return ActiveChild(*visitor); }
    double Now() const { return world.GetTime().time; }
    // Steps first and tests afterwards, so a condition that already holds still costs one frame.
    // Returns false once the given seconds of world time have passed, which keeps a condition that
    // never comes true from hanging the test.
    template <class F>
    bool StepUntil(F condition, double seconds) {
        const double end = Now() + seconds;
        while (Now() < end) {
            world.Step();
            if (condition()) return true;
        }
        return false;
    }
    World world;
    GameObject* visitor = nullptr;
    UserEmoji* emoji = nullptr;
};

TEST_F(UserEmojiTest, ShowsOneEmojiForThreeToSevenSecondsThenShrinksIt) {
    const double enabled = Now();
    ASSERT_TRUE(StepUntil([&] { return Shown() >= 0; }, 4.0));
    EXPECT_GE(Now() - enabled, 1.0);
    // The first wait lasts 1 to 3.7 s. The extra 1/30 s allows for two frames at 60 per second,
    // since the change is seen only at the end of a step.
    EXPECT_LE(Now() - enabled, 3.7 + 1.0 / 30.0);
    Transform& shown = *visitor->GetTransform().GetChild(Shown());
    const double from = Now();
    ASSERT_TRUE(StepUntil([&] { return shown.LocalScale() == Vector3::Zero(); }, 8.0));
    // Three to seven seconds on show, plus half a second until the scale has reached zero.
    EXPECT_GE(Now() - from, 3.5);
    EXPECT_LE(Now() - from, 7.5 + 1.0 / 30.0);
    EXPECT_EQ(Shown(), shown.GetSiblingIndex());  // still active, only shrunk
}

TEST_F(UserEmojiTest, AnEmojiShownWhenTheVisitorLeavesStaysUntilTheFirstWaitAfterReturning) {
    ASSERT_TRUE(StepUntil([&] { return Shown() >= 0; }, 4.0));
    const int shown = Shown();
    visitor->SetActive(false);  // the visitor boards a ride
    world.RunSeconds(10.0);
    visitor->SetActive(true);
    // Just short of the shortest first wait of 1 s, so the emoji from before the ride must still
    // be there.
    world.RunSeconds(0.99);
    EXPECT_EQ(Shown(), shown);
    EXPECT_TRUE(emoji->IsShowing());
    // After the first wait the old one is hidden before one is shown.
    world.RunSeconds(2.8);
    // 0.99 + 2.8 = 3.79 s is past the longest first wait of 3.7 s, so a new emoji is up. A result
    // of 0 or more also proves the old one was hidden, because two active children would give -2.
    EXPECT_GE(Shown(), 0);
}

TEST(MoveWithWayPoints, TravelsThePathIn11SecondsThenFacesTheSecondPoint) {
    World world;
    const Vector3 points[] = {{5, 0, 0}, {5, 0, 5}, {0, 1, 8}};
    std::vector<Ref<Transform>> wayPoints;
    for (const Vector3& p : points) {
        GameObject& w = world.CreateGameObject("WayPoint");
        w.GetTransform().SetPosition(p);
        wayPoints.emplace_back(&w.GetTransform());
    }
    GameObject& boat = world.CreateGameObject("Boat");
    world.BeginConstruction();
    boat.AddComponent<MoveWithWayPoints>().wayPoints = wayPoints;
    world.EndConstruction();
    world.RunSeconds(5.5);
    // Half way through the 11 s the boat must still be well short of the end, which rules out a
    // jump or a much shorter trip.
    EXPECT_GT(Vector3::Distance(boat.GetTransform().Position(), points[2]), 1.0f);
    world.RunSeconds(5.5);
    EXPECT_LT(Vector3::Distance(boat.GetTransform().Position(), points[2]), 1e-3f);
    world.RunSeconds(0.25);
    // The direction includes height: from (0, 1, 8) to (5, 0, 5) it points down by 1 over about
    // 5.83 across. Turning only about the vertical axis would give a dot product near 0.986 and
    // fail the 0.999 limit.
    const Vector3 toSecond = (points[1] - boat.GetTransform().Position()).Normalized();
    EXPECT_GT(Vector3::Dot(boat.GetTransform().Forward(), toSecond), 0.999f);
    EXPECT_LT(Vector3::Distance(boat.GetTransform().Position(), points[2]), 1e-3f);
}

}  // namespace
