/*
 * Follows a chest from collection to removal: it pays at once, lets its banknotes go one by one,
 * pauses, shrinks and is destroyed. The fixture adds the chest to the park of EconomyWorld, and
 * MakeChest has to run first because the pointers are null until then. The tests advance time with
 * Run and look shortly before and after each expected moment.
 */
#include "economy/Chest.h"
#include "engine/physics/BoxCollider.h"
#include "game/economy/EconomyTestWorld.h"

namespace {
struct ChestWorld : EconomyWorld {
    Chest* chest = nullptr;
    engine::GameObject* chestObj = nullptr;
    engine::BoxCollider* zone = nullptr;
    engine::GameObject* highlight = nullptr;
    std::vector<MoneyObjMove*> notes;

    void MakeChest(int banknotes) {
        engine::World& w = *world;
        chestObj = &w.CreateGameObject("Chest");
        chestObj->GetTransform().SetPosition({2, 0, 12});
        zone = &chestObj->AddComponent<engine::BoxCollider>();
        zone->isTrigger = true;
        highlight = &w.CreateGameObject("Highlight", &chestObj->GetTransform());
        chest = &chestObj->AddComponent<Chest>();
        chest->money = 500;
        chest->colliderMain = zone;
        chest->highlightObj = highlight;
        // The notes list has the same order as the chest's own list, so notes[i] is the banknote
        // with turn i.
        for (int i = 0; i < banknotes; ++i) {
            engine::GameObject& n = w.CreateGameObject("Note", &chestObj->GetTransform());
            n.GetTransform().SetLocalScale({0.7f, 0.7f, 0.7f});
            notes.push_back(&n.AddComponent<MoneyObjMove>());
            chest->moneyObjs.emplace_back(notes.back());
        }
        world->Step();
    }
    size_t Taps() const { return services.haptics->Count(engine::HapticKind::SoftImpact); }
};
}  // namespace

TEST_F(ChestWorld, PaysOnceReleasesBanknotesThenShrinksAway) {
    MakeChest(5);
    // The chest destroys itself during the test, so only a Ref can tell whether it still lives.
    engine::Ref<engine::GameObject> alive(chestObj);
    chest->Collect();
    // The balance of 15000 plus the chest's 500.
    EXPECT_FLOAT_EQ(StoredMoney(), 15500.0f);  // before any banknote flies
    EXPECT_FALSE(highlight->ActiveSelf());
    EXPECT_FALSE(zone->IsEnabled());  // the zone no longer reacts
    EXPECT_TRUE(notes[0]->isMove);
    EXPECT_FALSE(notes[1]->isMove);
    EXPECT_EQ(Taps(), 1u);
    // Banknote i leaves at i x 0.1 s with one tap each: the second at 0.1 s, the fifth at 0.4 s.
    Run(0.1f);
    EXPECT_TRUE(notes[1]->isMove);
    EXPECT_EQ(Taps(), 2u);
    Run(0.35f);
    EXPECT_EQ(Taps(), 5u);
    EXPECT_TRUE(notes[4]->isMove);
    // 0.5 s of banknotes, 0.7 s pause: the banknotes go and the chest shrinks.
    Run(0.7f);
    // At 1.15 s, just short of 5 x 0.1 + 0.7 = 1.2 s, the banknotes are still shown.
    EXPECT_TRUE(notes[0]->GetGameObject().ActiveSelf());
    Run(0.05f);
    for (MoneyObjMove* n : notes) EXPECT_FALSE(n->GetGameObject().ActiveSelf());
    Run(0.85f);
    ASSERT_TRUE(alive);
    EXPECT_LT(chestObj->GetTransform().LocalScale().x, 0.1f);
    Run(0.1f);  // 2.1 s after collecting
    EXPECT_FALSE(alive);
    EXPECT_FLOAT_EQ(StoredMoney(), 15500.0f);
}

TEST_F(ChestWorld, WithoutBanknotesItWaitsThenGoes) {
    MakeChest(0);
    engine::Ref<engine::GameObject> alive(chestObj);
    chest->Collect();
    EXPECT_EQ(Taps(), 0u);
    Run(0.65f);
    // At 0.65 s the pause of 0.7 s is not over, so the chest has its full size.
    EXPECT_FLOAT_EQ(chestObj->GetTransform().LocalScale().x, 1.0f);
    Run(0.1f);
    EXPECT_LT(chestObj->GetTransform().LocalScale().x, 1.0f);
    Run(0.8f);
    EXPECT_TRUE(alive);
    Run(0.1f);  // 0.7 + 0.9 s
    EXPECT_FALSE(alive);
}
