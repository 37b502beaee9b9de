#pragma once
// The heads-up display: the balance with its floating change labels, counter
// and icon punch; the ride speed bar with its bonus zone; the settings panel
// with the vibration and sound toggles; the two pop-up notices; and the
// screen hooks of the level layout. Buttons reach the Btn... operations by
// name from scene data.
#include <functional>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/StoredProperty.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Routine.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class Image;
class TextGraphic;
class Transform;
}  // namespace engine

class UiManager : public MonoSingleton<UiManager> {
    PARK_COMPONENT(UiManager, MonoSingleton<UiManager>)

public:
    static void RegisterFields(engine::TypeBuilder<UiManager>& t);
    // Nothing to set up once; nothing runs at scene start.
    void Init() override {}

    // ---- money display ----
    // Shows a balance change from `money` to `newMoney`: a label with the
    // signed change `actualMoney` rises, then the balance counts. Any amount
    // is a change, -1 too.
    void SetTextMoney(float money, float newMoney, float actualMoney);
    // Only shows the balance: counts from `money` to `newMoney` with no
    // label (the balance at start).
    void ShowBalance(float money, float newMoney);
    // The money icon's transform: flying banknotes head for its screen point.
    engine::Transform* GetTransformMoneyIcon() const;

    // ---- ride speed bar (driven by a keeper-run ride) ----
    // At ride start: current speed and ride time in seconds.
    void StartRideBar(float dSpeed, float time);
    // Every frame of the run: top speed and current speed.
    void RideBar(float speedMax, float speed);
    // When the ride winds down; `dSpeed` is not used.
    void StopRideBar(float dSpeed);

    // ---- settings panel ----
    void BtnSettings();
    void BtnSettingVib();
    void BtnSettingVibOff();
    void BtnSettingSound();
    void BtnSettingSoundOff();
    // Stored settings, read from the store at every access. Vibration and
    // sound are on only when stored as 1 (default 1).
    bool IsHaptic() const { return PlayerSettings::IsHaptic().Get(); }
    void SetIsHaptic(bool value) const { PlayerSettings::IsHaptic().Set(value); }
    bool IsSound() const { return isSound_.Get(); }
    void SetIsSound(bool value) const { isSound_.Set(value); }

    // ---- notices ----
    // Money waits on a pile; a full ride waits for the keeper. Calls while a
    // pop runs are dropped.
    void NotiFyCollectMoney();
    void NotiFyRideReady();

    // ---- screen hooks ----
    void ShowHideLevelFailedUi(bool value, float time);
    void BtnRetryLevel();
    void TapText(bool isShow);
    void PlayButton();
    void BtnNextLevel();
    void SettotEnemiesText();

    // ---- read-only views (state dumps, tests) ----
    bool IsBarBonus() const { return isBarBonus; }
    int CurrIndexBonusBar() const { return currIndexBonusBar; }
    float DefaultSpeedBar() const { return defaultSpeedBar; }
    bool IsMoneyIconPunching() const { return twMoneyIcon.WasSet(); }
    bool IsBonusPulseRunning() const { return twCurrBonusBar.WasSet(); }

    // Tuning of the display (seconds of game time, canvas units, degrees).
    static constexpr float kCounterSeconds = 0.6f;
    static constexpr float kLabelRiseSeconds = 0.75f;
    static constexpr float kLabelTopY = 795.0f;
    static constexpr float kNeedleSweep = -109.0f;
    static constexpr float kNeedleRest = -360.0f;
    static constexpr float kZonePlaceSeconds = 0.25f;
    static constexpr float kPulseLegSeconds = 0.1f;
    static constexpr int kPulseLegs = 5;
    static constexpr int kBonusMin = 35, kBonusMax = 74;  // dollars per level
    static constexpr float kNoticeScale = 0.085f;
    static constexpr float kNoticeGrowSeconds = 0.5f, kNoticeHoldSeconds = 0.25f, kNoticeShrinkSeconds = 0.5f;

private:
    // Counts `txt` from startingValue to endValue over `time` seconds,
    // writing addInText + the short form; runs `action` at the end.
    engine::Routine TextCounter(engine::Ref<engine::TextGraphic> txt, float startingValue, float endValue,
                                float time, std::function<void()> action, std::string addInText);
    // Hides every zone, waits, then shows a newly drawn one.
    engine::Routine SetBonusBar();
    void OnBonusWon();
    void SettingsObjsActive(bool isActive);
    void SettingsObjsActiveAll(bool isActive);
    void PopNotice(engine::GameObject* notice, engine::TweenHandle UiManager::*handle);
    void StartCounter(float from, float to);

    // Scene values (money display).
    engine::Ref<engine::TextGraphic> txtTotMoney;
    engine::Ref<engine::Transform> txtAddMoney;
    engine::Ref<engine::Image> moneyIcon;
    // Scene values (ride speed bar).
    engine::Ref<engine::Image> barArrow;
    engine::Ref<engine::Image> barArrow2;
    engine::Ref<engine::Image> barTimeFill;
    std::vector<engine::Ref<engine::Image>> barBonuses;
    std::vector<float> barBonusMin;
    std::vector<float> barBonusMax;
    engine::Color barBonusNormalColor = engine::Color::White();
    engine::Color barBonusHoverColor = engine::Color::White();
    engine::Color colorMoneyDeduct = engine::Color::White();
    engine::TweenHandle twMoneyIcon;
    // Ride speed bar state.
    float defaultSpeedBar = 0.0f;
    engine::RoutineHandle corBonusBar;
    engine::TweenHandle twCurrBonusBar;
    int currIndexBonusBar = 0;
    bool isBarBonus = false;
    // Scene values (settings panel and notices).
    engine::Ref<engine::GameObject> settingsMainObj;
    engine::Ref<engine::GameObject> settingBtnVib;
    engine::Ref<engine::GameObject> settingBtnVibOff;
    engine::Ref<engine::GameObject> settingBtnSound;
    engine::Ref<engine::GameObject> settingBtnSoundOff;
    engine::Ref<engine::GameObject> settingBG;
    engine::Ref<engine::GameObject> notiColletMoney;
    engine::TweenHandle twNotiCollectMoney;
    engine::Ref<engine::GameObject> notiRideReady;
    engine::TweenHandle twNotiRideReady;

    StoredFlag isSound_{std::string(StoreKeys::kIsSound), FlagRule::OneIsTrue, 1};
};
