#include "game/economy/EconomyTestWorld.h"

namespace {
using MoneyDisplay = EconomyWorld;
using SpeedBar = EconomyWorld;
using SettingsPanel = EconomyWorld;
}  // namespace

// ---- money display ----------------------------------------------------------

TEST_F(MoneyDisplay, ChangeLabelsBySignAndSize) {
    world->Step();
    const struct {
        float change;
        const char* text;
        bool deduct;
    } cases[] = {
        {25.0f, "+25 $", false},      {-15000.0f, "-15K $", true},
        {1500.0f, "+1.5K $", false},  {0.0f, "-0 $", false},  // "+" only above zero, template colour
        {1225.0f, "+1.23K $", false},                         // halves away from zero on the label
        {-1.0f, "-1 $", true},        {1.0f, "+1 $", false},  // no amount is kept for a marker
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ui->SetTextMoney(1000.0f, 1000.0f + c.change, c.change);
        engine::Text* label = Labels().back();
        EXPECT_EQ(label->text, c.text);
        EXPECT_EQ(label->color, c.deduct ? kDeductColor : kTemplateColor);
        EXPECT_TRUE(label->GetGameObject().ActiveSelf());
    }
    EXPECT_EQ(Labels().size(), 7u);
}

TEST_F(MoneyDisplay, BalanceMovesOnlyAfterTheLabelHasRisen) {
    world->Step();
    ui->SetTextMoney(1000.0f, 1225.0f, 225.0f);
    Run(0.7f);
    EXPECT_EQ(total->text, "$15K");  // still the start-up value
    const float y = Labels().at(0)->GetTransform().LocalPosition().y;
    EXPECT_GT(y, 400.0f);  // rising from the template's spot toward 795
    EXPECT_LT(y, 795.0f);
    Run(0.1f);
    EXPECT_TRUE(Labels().empty());  // destroyed at the top
    EXPECT_TRUE(ui->IsMoneyIconPunching());
    Run(0.6f);
    EXPECT_EQ(total->text, "$1.22K");  // halves to even on the counter
}

TEST_F(MoneyDisplay, APunchRunningAddsNoSecond) {
    world->Step();
    ui->SetTextMoney(0.0f, 10.0f, 10.0f);
    Run(0.3f);
    ui->SetTextMoney(10.0f, 20.0f, 10.0f);  // its label tops out while the first punch runs
    Run(0.5f);
    ASSERT_TRUE(ui->IsMoneyIconPunching());  // first punch: 0.75 s from 0.75 s
    Run(0.75f);
    EXPECT_FALSE(ui->IsMoneyIconPunching());
    EXPECT_FLOAT_EQ(icon->GetTransform().LocalScale().x, 1.0f);
    Run(0.2f);
    EXPECT_EQ(total->text, "$20");  // the later change's counter completes last
}

// ---- ride speed bar ---------------------------------------------------------

namespace {
// Speed that puts the needle at `degrees` (negative) for a ride from 10 to 20.
float SpeedAt(float degrees) {
    return 10.0f + degrees / -109.0f * 10.0f;
}
}  // namespace

TEST_F(SpeedBar, ShowsNeedleFillAndOneZone) {
    world->Step();
    ui->StartRideBar(10.0f, 4.0f);
    EXPECT_TRUE(barPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(ui->DefaultSpeedBar(), 10.0f);
    EXPECT_FLOAT_EQ(timeFill->FillAmount(), 1.0f);
    EXPECT_FALSE(ui->IsBarBonus());
    Run(0.3f);
    ASSERT_TRUE(ui->IsBarBonus());
    const int shown = ui->CurrIndexBonusBar();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(zones[i]->GetGameObject().ActiveSelf(), i == shown);
    EXPECT_EQ(zones[shown]->color, kNormal);
    Run(1.7f);
    EXPECT_NEAR(timeFill->FillAmount(), 0.25f, 0.05f);  // out-quad over 4 s, half way
    ui->RideBar(20.0f, 20.0f);
    EXPECT_NEAR(needle->GetTransform().LocalEulerAngles().z, 360.0f - 109.0f, 1e-3f);
    ui->StopRideBar(10.0f);
    EXPECT_FALSE(barPanel->ActiveSelf());
    EXPECT_FLOAT_EQ(ui->DefaultSpeedBar(), 0.0f);
}

TEST_F(SpeedBar, ARideWithoutATimeLimitShowsNoClockAndTheNextTimedRideShowsItAgain) {
    world->Step();
    ui->StartRideBar(10.0f, -1.0f);  // the swinging boat's program ends the ride itself
    Run(2.0f);
    EXPECT_FALSE(timeFill->GetGameObject().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(timeFill->FillAmount(), 1.0f);
    EXPECT_TRUE(ui->IsBarBonus());  // the bonus zone works as on any ride
    ui->StopRideBar(10.0f);

    ui->StartRideBar(10.0f, 4.0f);
    EXPECT_TRUE(timeFill->GetGameObject().ActiveInHierarchy());
    Run(2.0f);
    EXPECT_LT(timeFill->FillAmount(), 0.5f);
}

TEST_F(SpeedBar, HoldingTheNeedleInTheZoneForHalfASecondPaysALevelScaledBonus) {
    for (int level : {1, 10}) {
        SCOPED_TRACE(level);
        Build();
        game->SetCurrentLevel(level);
        world->Step();
        ui->StartRideBar(10.0f, 30.0f);
        Run(0.3f);
        const int zone = ui->CurrIndexBonusBar();
        const float inside = SpeedAt(zone == 0 ? -50.0f : -90.0f);
        const float outside = SpeedAt(-10.0f);
        const float before = moneyManager->currentMoney();
        const size_t successes = services.haptics->Count(engine::HapticKind::Success);
        // In and out before 0.5 s: nothing, and the zone returns to its colour.
        for (int f = 0; f < 20; ++f) {
            ui->RideBar(20.0f, inside);
            world->Step();
        }
        ui->RideBar(20.0f, outside);
        EXPECT_EQ(zones[zone]->color, kNormal);
        Run(0.5f);
        EXPECT_FLOAT_EQ(moneyManager->currentMoney(), before);
        // Re-entering starts a fresh 0.5 s, which wins.
        for (int f = 0; f < 33 && ui->IsBarBonus(); ++f) {
            ui->RideBar(20.0f, inside);
            world->Step();
        }
        EXPECT_FALSE(ui->IsBarBonus());
        const float bonus = moneyManager->currentMoney() - before;
        EXPECT_GE(bonus, 35.0f * level);
        EXPECT_LE(bonus, 74.0f * level);
        EXPECT_FLOAT_EQ(std::fmod(bonus, static_cast<float>(level)), 0.0f);
        EXPECT_EQ(services.haptics->Count(engine::HapticKind::Success), successes + 1);
        // A new zone is placed 0.25 s later.
        EXPECT_FALSE(zones[0]->GetGameObject().ActiveSelf() || zones[1]->GetGameObject().ActiveSelf());
        Run(0.3f);
        EXPECT_TRUE(ui->IsBarBonus());
        EXPECT_FALSE(ui->IsBonusPulseRunning());
    }
}

TEST_F(SpeedBar, SlowerThanTheStartSpeedTurnsTheNeedleBackOutsideEveryZone) {
    world->Step();
    ui->StartRideBar(10.0f, 30.0f);
    Run(0.3f);
    ui->RideBar(20.0f, 5.0f);
    EXPECT_NEAR(needle->GetTransform().LocalEulerAngles().z, 54.5f, 1e-3f);
    EXPECT_FALSE(ui->IsBonusPulseRunning());
}

TEST_F(SpeedBar, StoppingDuringThePulseStillPays) {
    world->Step();
    ui->StartRideBar(10.0f, 30.0f);
    Run(0.3f);
    ui->RideBar(20.0f, SpeedAt(ui->CurrIndexBonusBar() == 0 ? -50.0f : -90.0f));
    ASSERT_TRUE(ui->IsBonusPulseRunning());
    ui->StopRideBar(10.0f);
    EXPECT_FALSE(barPanel->ActiveSelf());
    Run(0.6f);
    EXPECT_GT(moneyManager->currentMoney(), 15000.0f);
    Run(0.3f);
    EXPECT_TRUE(ui->IsBarBonus());  // a new zone on the hidden bar
}

// ---- settings, notices, hooks -----------------------------------------------

TEST_F(SettingsPanel, OpensInTheStoredStateAndClosesAll) {
    world->Step();
    Press(*ui, "BtnSettings");  // no stored keys: both on
    EXPECT_TRUE(settingsBg->ActiveSelf());
    EXPECT_TRUE(btnVib->ActiveSelf());
    EXPECT_FALSE(btnVibOff->ActiveSelf());
    EXPECT_TRUE(btnSound->ActiveSelf());
    EXPECT_FALSE(btnSoundOff->ActiveSelf());
    Press(*ui, "BtnSettingVib");
    EXPECT_EQ(engine::Prefs::GetInt("IsHaptic", -1), 0);
    EXPECT_FALSE(btnVib->ActiveSelf());
    EXPECT_TRUE(btnVibOff->ActiveSelf());
    Press(*ui, "BtnSettings");
    for (engine::GameObject* o : {btnVib, btnVibOff, btnSound, btnSoundOff, settingsBg})
        EXPECT_FALSE(o->ActiveSelf());
    // Changed while closed, and a foreign value: reopening follows the store.
    engine::Prefs::SetInt("IsHaptic", 1);
    engine::Prefs::SetInt("IsSound", 2);
    Press(*ui, "BtnSettings");
    EXPECT_TRUE(btnVib->ActiveSelf());
    EXPECT_FALSE(btnSound->ActiveSelf());
    EXPECT_TRUE(btnSoundOff->ActiveSelf());
    EXPECT_FALSE(ui->IsSound());
    EXPECT_TRUE(sound->IsSound());  // the sound manager reads any non-zero value as on
    Press(*ui, "BtnSettingVib");
    Press(*ui, "BtnSettingVibOff");  // turning vibration on gives no sample
    EXPECT_TRUE(ui->IsHaptic());
    EXPECT_EQ(services.haptics->plays.size(), 0u);
}

TEST_F(SettingsPanel, SoundTogglesMusicAndPlaysOneSampleWhenSwitchedOn) {
    world->Step();
    EXPECT_TRUE(music->IsPlaying());  // sound on at start
    Press(*ui, "BtnSettingSound");
    EXPECT_EQ(engine::Prefs::GetInt("IsSound", -1), 0);
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(Coins(), 0u);
    sound->Collect();
    sound->BuildRide();
    EXPECT_EQ(audio.CountOf(engine::AudioCallKind::PlayOneShot), 0u);
    const size_t musicPlays = audio.CountOf(engine::AudioCallKind::Play, audio.ClipNamed("Music"));
    Press(*ui, "BtnSettingSoundOff");
    EXPECT_EQ(engine::Prefs::GetInt("IsSound", -1), 1);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(audio.CountOf(engine::AudioCallKind::Play, audio.ClipNamed("Music")), musicPlays + 1);
    EXPECT_EQ(Coins(), 1u);
}

TEST_F(SettingsPanel, NoticePopsOnceAtATime) {
    world->Step();
    for (int i = 0; i < 10; ++i) {
        ui->NotiFyCollectMoney();
        Run(0.1f);
    }
    // One pop of 1.25 s: grown, held, shrunk, hidden.
    EXPECT_TRUE(noticeCollect->ActiveSelf());
    Run(0.3f);
    EXPECT_FALSE(noticeCollect->ActiveSelf());
    EXPECT_FLOAT_EQ(noticeCollect->GetTransform().LocalScale().x, 0.0f);
    ui->NotiFyRideReady();
    Run(0.55f);
    EXPECT_NEAR(noticeReady->GetTransform().LocalScale().x, 0.085f, 1e-4f);
    ui->NotiFyCollectMoney();  // idle again: pops afresh
    EXPECT_TRUE(noticeCollect->ActiveSelf());
}

TEST_F(SettingsPanel, RetryOnlyVibratesAndOtherHooksDoNothing) {
    world->Step();
    Press(*ui, "BtnRetryLevel");
    ui->ShowHideLevelFailedUi(true, 2.0f);
    EXPECT_EQ(services.haptics->Count(engine::HapticKind::Failure), 2u);
    for (const char* hook : {"PlayButton", "BtnNextLevel", "SettotEnemiesText"}) Press(*ui, hook);
    ui->TapText(true);
    engine::Prefs::SetInt("IsHaptic", 0);
    Press(*ui, "BtnRetryLevel");
    EXPECT_EQ(services.haptics->Count(engine::HapticKind::Failure), 2u);
}
