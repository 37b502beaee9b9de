/*
 * Checks the purchase of a new park area: starting, paying, leaving early and coming back after a
 * restart. Starting begins a fill of about one second, and the money is taken only when it
 * completes. The purchase is stored in Prefs, from which a new UnLockNewPart opens its area again
 * without payment.
 */
#include <gtest/gtest.h>

#include "RideScene.h"
#include "rides/UnLockNewPart.h"

using namespace ridetest;

namespace {
// Builds one purchasable area and keeps pointers to the parts the tests watch. Call MakeUnlock
// before using fill, zone or fence, which are null until then; a second call would point them at
// the newer area.
class UnlockScene : public RideScene {
protected:
    UnLockNewPart& MakeUnlock(const char* name, bool expand) {
        // The fields are filled in between BeginConstruction and EndConstruction, so the component
        // is complete when construction ends.
        world.BeginConstruction();
        GameObject& go = world.CreateGameObject(name);
        UnLockNewPart& u = go.AddComponent<UnLockNewPart>();
        GameObject& zoneObj = Child("OperationUnlock", go.GetTransform());
        fill = &Child("Fill", zoneObj.GetTransform()).AddComponent<Image>();
        fill->SetFillAmount(0.0f);
        fence = &world.CreateGameObject("Fence");
        u.imgFillStart = fill;
        u.operationObjs = {Ref<GameObject>(zoneObj), Ref<GameObject>(fence)};
        u.isUserPointExpand = expand;
        zone = &zoneObj;
        world.EndConstruction();
        return u;
    }
    Image* fill = nullptr;
    GameObject* zone = nullptr;
    GameObject* fence = nullptr;
};
}  // namespace

TEST_F(UnlockScene, ExactPriceOpensTheAreaForGood) {
    MakeCrowd({});
    UnLockNewPart& u = MakeUnlock("Part2", true);
    EXPECT_EQ(u.cost, 250000);
    // One short of the price is refused, and adding 1 makes exactly 250000, which is accepted.
    SetBalance(249999);
    world.Step();
    EXPECT_FALSE(u.StartUnLock());
    money->AddMoney(1);
    ASSERT_TRUE(u.StartUnLock());
    // After 0.9 seconds the fence still stands; 0.15 more makes 1.05, just past the end of the
    // fill.
    RunFor(0.9);
    EXPECT_TRUE(fence->ActiveSelf());
    RunFor(0.15);
    EXPECT_FLOAT_EQ(Balance(), 0.0f);
    EXPECT_EQ(Prefs::GetInt("BuiltPart2Part2", 0), 1);
    EXPECT_FALSE(zone->ActiveSelf());
    EXPECT_FALSE(fence->ActiveSelf());
    EXPECT_EQ(HapticsOf(HapticKind::Success), 1);
    EXPECT_TRUE(crowd->UsesSecondIdlePoints());
    EXPECT_EQ(Prefs::GetInt("IsPointsIdle_2", 0), 1);
    EXPECT_EQ(gm->CurrentLevel(), 1);
    // Open: entering again starts nothing and costs nothing.
    money->AddMoney(300000);
    // The call still returns true for an open area, so the return value does not mean that a
    // purchase has begun. The unchanged balance is what shows that nothing was sold.
    EXPECT_TRUE(u.StartUnLock());
    RunFor(1.1);
    EXPECT_FLOAT_EQ(Balance(), 300000.0f);
}

TEST_F(UnlockScene, WithoutTheVisitorOptionVisitorsStayInTheFirstArea) {
    MakeCrowd({});
    SetBalance(300000);
    UnLockNewPart& u = MakeUnlock("Part2", false);
    world.Step();
    ASSERT_TRUE(u.StartUnLock());
    RunFor(1.1);
    EXPECT_FALSE(fence->ActiveSelf());
    EXPECT_FALSE(crowd->UsesSecondIdlePoints());
    EXPECT_EQ(Prefs::GetInt("IsPointsIdle_2", 0), 0);
}

// The stored key is set before the part is created, and a single step is enough to hide both fence
// and zone.
TEST_F(UnlockScene, AnAreaBoughtBeforeARestartIsOpenFromTheFirstFrame) {
    Prefs::SetInt("BuiltPart2Part2", 1);
    MakeUnlock("Part2", true);
    world.Step();
    EXPECT_FALSE(fence->ActiveSelf());
    EXPECT_FALSE(zone->ActiveSelf());
}

TEST_F(UnlockScene, LeavingDrainsTheCircleAndPaysNothing) {
    SetBalance(300000);
    UnLockNewPart& u = MakeUnlock("Part2", false);
    world.Step();
    ASSERT_TRUE(u.StartUnLock());
    // Stops the fill part way. The same 0.6 seconds after leaving must be enough to empty the
    // circle again.
    RunFor(0.6);
    u.CancelStartUnLock();
    RunFor(0.6);
    EXPECT_FLOAT_EQ(fill->FillAmount(), 0.0f);
    EXPECT_FLOAT_EQ(Balance(), 300000.0f);
    EXPECT_TRUE(fence->ActiveSelf());
}
