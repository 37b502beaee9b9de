#include <algorithm>
#include <limits>
#include <string>

#include "economy/MoneyCollection.h"
#include "engine/physics/BoxCollider.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Prefs.h"
#include "game/economy/EconomyTestWorld.h"

namespace {
struct CashPile : EconomyWorld {
    MoneyCollection* pile = nullptr;
    engine::BoxCollider* zone = nullptr;
    engine::GameObject* label = nullptr;
    engine::GameObject* effect = nullptr;
    engine::Transform* slotA = nullptr;
    engine::Transform* slotB = nullptr;

    void SetUp() override {
        EconomyWorld::SetUp();
        engine::World& w = *world;
        engine::GameObject& obj = w.CreateGameObject("MoneyCollection");
        obj.GetTransform().SetPosition({0, 0, 10});
        auto child = [&](const char* name, engine::Vector3 at) {
            engine::GameObject& c = w.CreateGameObject(name, &obj.GetTransform());
            c.GetTransform().SetPosition(at);
            return &c;
        };
        engine::GameObject* zoneObj = child("OperationCollect", {0, 0, 10});
        zone = &zoneObj->AddComponent<engine::BoxCollider>();
        zone->isTrigger = true;
        zone->SetEnabled(false);
        label = child("Bg", {0, 1, 10});
        label->SetActive(false);
        effect = child("Vfx3", {0, 0, 10});
        effect->SetActive(false);
        engine::Transform& spawn = child("Spawn", {-3, 2, 10})->GetTransform();
        slotA = &child("SlotA", {1, 0, 10})->GetTransform();
        slotB = &child("SlotB", {1.5f, 0, 10})->GetTransform();
        slotB->SetEulerAngles({0, 30, 0});
        pile = &obj.AddComponent<MoneyCollection>();
        pile->moneyCollider = zone;
        pile->txtBg = label;
        pile->Vfx3 = effect;
        pile->moneyObjSpawnPoint = &spawn;
        pile->moneyObjTargetA = slotA;
        pile->moneyObjTargetB = slotB;
        world->Step();
    }
    engine::GameObject& Note(size_t i) const { return *pile->stackMoneyObj.at(i); }
    static void ExpectNear(engine::Vector3 a, engine::Vector3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
};
}  // namespace

TEST_F(CashPile, FaresStackInTwoColumnsRowByRow) {
    for (int i = 0; i < 5; ++i) pile->AddMoney(10.0f);
    EXPECT_FLOAT_EQ(pile->money, 50.0f);
    EXPECT_TRUE(zone->IsEnabled());
    EXPECT_TRUE(label->ActiveSelf());
    ASSERT_EQ(pile->stackMoneyObj.size(), 5u);
    // The spawn point rises with the rows too.
    ExpectNear(Note(4).GetTransform().Position(), {-3, 2 + 2 * 0.159f, 10});
    Run(0.7f);
    const struct { int row, col; } slots[] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 1}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const engine::Transform& slot = slots[i].col == 1 ? *slotA : *slotB;
        ExpectNear(Note(i).GetTransform().Position(),
                   slot.Position() + engine::Vector3{0, slots[i].row * 0.159f, 0});
        ExpectNear(Note(i).GetTransform().LocalScale(), {0.7f, 0.7f, 0.7f});
    }
    EXPECT_EQ(pile->moneyObjRows, 2);
    EXPECT_EQ(pile->moneyObjCol, 2);  // the sixth goes to (2, 2)
    // One notice pop however many fares came in.
    EXPECT_TRUE(noticeCollect->ActiveSelf());
}

// The label stands at its own height over a low stack, over the top note
// of a tall one, and at its own height again once the pile is collected.
TEST_F(CashPile, ATallStackLiftsItsOwnLabelAboveTheNotes) {
    const engine::Vector3 rest = label->GetTransform().Position();
    pile->AddMoney(10.0f);
    ExpectNear(label->GetTransform().Position(), rest);
    for (int i = 0; i < 29; ++i) pile->AddMoney(10.0f);
    Run(0.7f);
    float top = 0.0f;
    for (size_t i = 0; i < pile->stackMoneyObj.size(); ++i)
        top = std::max(top, Note(i).GetTransform().Position().y);
    EXPECT_GT(top, rest.y) << "the stack did not reach the label";
    EXPECT_GE(label->GetTransform().Position().y, top + MoneyCollection::kLabelOverNotes);
    EXPECT_FLOAT_EQ(label->GetTransform().Position().x, rest.x);
    pile->CollectMoney();
    pile->AddMoney(10.0f);
    ExpectNear(label->GetTransform().Position(), rest);
}

TEST_F(CashPile, ANewPileHasItsCollectZoneOffAndNoLabelUntilMoneyLiesThere) {
    // A scene that leaves the zone on and the label shown: the pile turns
    // both off while it is empty.
    engine::GameObject& obj = world->CreateGameObject("Pile2");
    engine::GameObject& zoneObj = world->CreateGameObject("OperationCollect", &obj.GetTransform());
    auto& onZone = zoneObj.AddComponent<engine::BoxCollider>();
    onZone.isTrigger = true;
    engine::GameObject& shownLabel = world->CreateGameObject("Bg", &obj.GetTransform());
    world->BeginConstruction();
    auto& second = obj.AddComponent<MoneyCollection>();
    second.moneyCollider = &onZone;
    second.txtBg = &shownLabel;
    second.moneyObjSpawnPoint = &obj.GetTransform();
    second.moneyObjTargetA = &obj.GetTransform();
    second.moneyObjTargetB = &obj.GetTransform();
    world->EndConstruction();
    world->Step();
    EXPECT_FALSE(onZone.IsEnabled());
    EXPECT_FALSE(shownLabel.ActiveSelf());
    second.AddMoney(10.0f);
    EXPECT_TRUE(onZone.IsEnabled());
    EXPECT_TRUE(shownLabel.ActiveSelf());
    second.CollectMoney();
    EXPECT_FALSE(onZone.IsEnabled());
    EXPECT_FALSE(shownLabel.ActiveSelf());
}

TEST_F(CashPile, DepositsThatLeaveNothingChangeOnlyTheAmount) {
    pile->AddMoney(-5.0f);
    pile->AddMoney(5.0f);  // back to exactly 0
    EXPECT_FLOAT_EQ(pile->money, 0.0f);
    EXPECT_TRUE(pile->stackMoneyObj.empty());
    EXPECT_FALSE(zone->IsEnabled());
    EXPECT_FALSE(label->ActiveSelf());
    EXPECT_FALSE(noticeCollect->ActiveSelf());
    // Collecting an empty pile does nothing, not even the effect.
    pile->CollectMoney();
    EXPECT_FALSE(effect->ActiveSelf());
    EXPECT_FALSE(engine::Prefs::HasKey("CurrentMoney"));
}

// At the real frame length every banknote that is due leaves in its frame,
// several in one frame when the pile is large: the cadence holds and the
// whole pile is off within 0.37 s.
TEST_F(CashPile, AtSixtyFramesASecondTheFlyOutKeepsItsCadence) {
    for (size_t count : {10u, 30u}) {
        SCOPED_TRACE(count);
        for (size_t i = 0; i < count; ++i) pile->AddMoney(1.0f);
        Run(0.7f);
        std::vector<MoneyObjMove*> notes;
        for (size_t i = 0; i < count; ++i) notes.push_back(Note(i).GetComponent<MoneyObjMove>());
        pile->CollectMoney();
        const double start = world->GetTime().time;
        const double gap = 0.37 / static_cast<double>(count);
        std::vector<double> releasedAt(count, -1.0);
        for (int frame = 0; frame <= 30; ++frame) {
            for (size_t i = 0; i < count; ++i)
                if (releasedAt[i] < 0 && (notes[i]->isMove || !notes[i]->GetGameObject().ActiveSelf()))
                    releasedAt[i] = world->GetTime().time - start;
            world->Step();
        }
        for (size_t i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            // In the first frame at or after its turn, i x 0.37 / count.
            EXPECT_GE(releasedAt[i], static_cast<double>(i) * gap - 1e-6);
            EXPECT_LT(releasedAt[i], static_cast<double>(i) * gap + 1.0 / 60.0);
        }
        EXPECT_LT(releasedAt.back(), 0.37);
        Run(2.0f);
    }
}

TEST_F(CashPile, CollectingCreditsAtOnceAndReleasesTheBanknotesFirstLandedFirst) {
    for (int i = 0; i < 10; ++i) pile->AddMoney(7.0f);
    Run(0.7f);
    std::vector<MoneyObjMove*> notes;
    for (size_t i = 0; i < 10; ++i) notes.push_back(Note(i).GetComponent<MoneyObjMove>());

    world->SetFrameTime(0.001f);  // fine frames to read the release times
    pile->CollectMoney();
    EXPECT_FLOAT_EQ(StoredMoney(), 15070.0f);  // the whole pile, before any banknote moved
    EXPECT_FALSE(zone->IsEnabled());
    EXPECT_FALSE(label->ActiveSelf());
    EXPECT_TRUE(effect->ActiveSelf());
    EXPECT_TRUE(pile->stackMoneyObj.empty());
    EXPECT_TRUE(notes[0]->isMove);
    EXPECT_FALSE(notes[1]->isMove);
    // One banknote every 0.037 s, in landing order.
    std::vector<int> releasedAt(10, -1);
    releasedAt[0] = 0;
    for (int ms = 1; ms <= 400; ++ms) {
        world->Step();
        for (size_t i = 0; i < 10; ++i)
            if (releasedAt[i] < 0 && (notes[i]->isMove || !notes[i]->GetGameObject().ActiveSelf()))
                releasedAt[i] = ms;
    }
    for (size_t i = 1; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(releasedAt[i], static_cast<int>(i) * 37, 2);
    }

    world->SetFrameTime(1.0f / 60.0f);
    Run(2.0f);
    // Every banknote reached the icon and is back in the pool at resting scale.
    EXPECT_EQ(pool->PooledCount(), 10u);
    for (MoneyObjMove* n : notes) {
        EXPECT_FALSE(n->GetGameObject().ActiveSelf());
        ExpectNear(n->GetTransform().LocalScale(), {0.7f, 0.7f, 0.7f});
    }
    EXPECT_FALSE(effect->ActiveSelf());  // shown for 2 s
    EXPECT_EQ(total->text, "$15.07K");

    // The next fare starts the stack again at row 0, column 1, with a pooled banknote.
    pile->AddMoney(7.0f);
    EXPECT_EQ(pool->PooledCount(), 9u);
    Run(0.7f);
    ExpectNear(Note(0).GetTransform().Position(), slotA->Position());
    ExpectNear(Note(0).GetTransform().LocalScale(), {0.7f, 0.7f, 0.7f});
}

TEST_F(CashPile, AFlyingBanknoteFollowsTheCameraToTheIcon) {
    pile->AddMoney(7.0f);
    Run(0.7f);
    MoneyObjMove* note = Note(0).GetComponent<MoneyObjMove>();
    note->Move(false);
    engine::Camera::Main()->GetTransform().SetPosition({0, 3, 0});  // the camera moves during the flight
    Run(2.0f);
    EXPECT_FALSE(note->isMove);
    EXPECT_TRUE(note->GetGameObject().ActiveSelf());  // not returned: stays where it arrived
    const engine::Vector3 target = engine::Camera::Main()->ScreenToWorldPoint({540, 1700, 5});
    ExpectNear(note->GetTransform().Position(), target);
    ExpectNear(note->GetTransform().LocalScale(), {0.7f, 0.7f, 0.7f});
}

// A pile kept under its ride's key stores its amount with every fare and
// lays it again at the next start: a banknote a fare (at most 100), on the
// slots paid-in banknotes land on, with its zone and label on. A stored
// value that is no amount lays nothing, with one warning.
TEST_F(CashPile, APileKeptUnderAKeyStoresItsFaresAndLaysThemAgain) {
    const struct {
        float stored;
        size_t notes;
        bool warned;
    } cases[] = {{75.0f, 8, false},
                 {5.0f, 1, false},
                 {1e30f, MoneyCollection::kMaxRestoredNotes, false},
                 {std::numeric_limits<float>::infinity(), 0, true},
                 {-5.0f, 0, true}};
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const std::string key = "PileMoneyRide" + std::to_string(++made);
        engine::Prefs::SetFloat(key, c.stored);
        engine::Log::ClearRecent();
        world->BeginConstruction();
        engine::GameObject& obj = world->CreateGameObject("Pile" + std::to_string(made));
        auto& again = obj.AddComponent<MoneyCollection>();
        again.moneyCollider =
            &world->CreateGameObject("Zone", &obj.GetTransform()).AddComponent<engine::BoxCollider>();
        again.txtBg = &world->CreateGameObject("Bg", &obj.GetTransform());
        again.moneyObjSpawnPoint = &obj.GetTransform();
        again.moneyObjTargetA = slotA;
        again.moneyObjTargetB = slotB;
        again.KeepWaitingUnder(key, 10.0f);
        world->EndConstruction();
        world->Step();
        ASSERT_EQ(again.stackMoneyObj.size(), c.notes);
        EXPECT_FLOAT_EQ(again.money, c.warned ? 0.0f : c.stored);
        EXPECT_EQ(again.moneyCollider->IsEnabled(), c.notes > 0);
        EXPECT_EQ(engine::Log::Recent().size(), c.warned ? 1u : 0u);
        if (c.notes >= 3) {
            ExpectNear(again.stackMoneyObj[2]->GetTransform().Position(),
                       slotA->Position() + engine::Vector3{0, MoneyCollection::kRowHeight, 0});
            ExpectNear(again.stackMoneyObj[2]->GetTransform().LocalScale(), {0.7f, 0.7f, 0.7f});
        }
        if (c.warned) continue;
        // A fare in is stored at once; collecting empties it in the credit's save.
        again.AddMoney(10.0f);
        EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(key, 0.0f), c.stored + 10.0f);
        const uint64_t saves = engine::Prefs::SaveCalls();
        again.CollectMoney();
        EXPECT_FLOAT_EQ(engine::Prefs::GetFloat(key, -1.0f), 0.0f);
        EXPECT_EQ(engine::Prefs::SaveCalls() - saves, 1u);
    }
}

// Money added to money stops at the largest float: a pile or a balance never
// becomes infinite, and an amount that is no number adds nothing.
TEST_F(CashPile, SumsStopAtTheLargestFloat) {
    const float big = std::numeric_limits<float>::max();
    pile->AddMoney(3.4e38f);
    pile->AddMoney(3.4e38f);
    EXPECT_EQ(pile->money, big);
    pile->AddMoney(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(pile->money, big);
    engine::Prefs::SetFloat("CurrentMoney", 3.4e38f);
    pile->CollectMoney();
    EXPECT_EQ(StoredMoney(), big);
    moneyManager->AddMoney(std::numeric_limits<float>::infinity());
    EXPECT_EQ(StoredMoney(), big);
    moneyManager->AddMoney(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(StoredMoney(), big);
    moneyManager->AddMoney(-3.4e38f);
    EXPECT_FLOAT_EQ(StoredMoney(), big - 3.4e38f);
}
