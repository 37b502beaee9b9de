#include "game/economy/EconomyTestWorld.h"

using MoneyAccount = EconomyWorld;

TEST_F(MoneyAccount, FreshInstallCountsUpToTheStartingBalanceWithoutAPopUp) {
    world->Step();  // Start shows the balance
    EXPECT_FLOAT_EQ(moneyManager->currentMoney(), 15000.0f);
    world->Step();
    EXPECT_EQ(total->text, "$15K");
    EXPECT_TRUE(Labels().empty());
    EXPECT_FALSE(ui->IsMoneyIconPunching());
}

TEST_F(MoneyAccount, TestingBuildStartsRichWhateverWasStored) {
    engine::Prefs::SetFloat("CurrentMoney", 42.0f);
    game->isTesting = true;
    world->Step();
    EXPECT_FLOAT_EQ(moneyManager->currentMoney(), 100000000.0f);
    EXPECT_FLOAT_EQ(StoredMoney(), 100000000.0f);
}

TEST_F(MoneyAccount, BuyPaysOnlyWhatTheBalanceCovers) {
    world->Step();
    // One above the balance: refused, the store keeps no balance at all.
    EXPECT_FALSE(moneyManager->CanBuy(15001));
    EXPECT_FALSE(moneyManager->Buy(15001));
    EXPECT_FALSE(engine::Prefs::HasKey("CurrentMoney"));
    Run(1.0f);
    EXPECT_TRUE(Labels().empty());
    // Exactly the balance: paid, nothing left, saved at once.
    const uint64_t saves = engine::Prefs::SaveCalls();
    EXPECT_TRUE(moneyManager->CanBuy(15000));
    EXPECT_TRUE(moneyManager->Buy(15000));
    EXPECT_FLOAT_EQ(StoredMoney(), 0.0f);
    EXPECT_GT(engine::Prefs::SaveCalls(), saves);
    ASSERT_EQ(Labels().size(), 1u);
    EXPECT_EQ(Labels()[0]->text, "-15K $");
}

// A change of one dollar either way is a change like any other: its label
// rises, then the balance counts. Only the start shows the balance alone.
TEST_F(MoneyAccount, OneDollarChangesShowTheirLabels) {
    world->Step();
    EXPECT_TRUE(Labels().empty());  // the start-up count
    ASSERT_TRUE(moneyManager->Buy(1));
    ASSERT_EQ(Labels().size(), 1u);
    EXPECT_EQ(Labels()[0]->text, "-1 $");
    EXPECT_EQ(Labels()[0]->color, kDeductColor);
    moneyManager->AddMoney(1.0f);
    ASSERT_EQ(Labels().size(), 2u);
    EXPECT_EQ(Labels()[1]->text, "+1 $");
    Run(0.7f);
    EXPECT_EQ(total->text, "$15K");  // the labels are still rising
    Run(0.7f);
    EXPECT_EQ(total->text, "$15K");  // 14999, then 15000 again
    EXPECT_FLOAT_EQ(StoredMoney(), 15000.0f);
}

TEST_F(MoneyAccount, AddingNothingStillStoresAndShowsAChange) {
    world->Step();
    moneyManager->AddMoney(0.0f);
    EXPECT_TRUE(engine::Prefs::HasKey("CurrentMoney"));
    ASSERT_EQ(Labels().size(), 1u);
    EXPECT_EQ(Labels()[0]->text, "-0 $");
    moneyManager->AddMoney(0.5f);
    EXPECT_FLOAT_EQ(moneyManager->currentMoney(), 15000.5f);
}
