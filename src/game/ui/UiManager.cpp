/*
 * Runs the heads-up display, mostly by starting tweens whose completion callbacks carry out the
 * next step. A balance change floats a label, and the end of its rise starts the counter and the
 * icon shake. A ride calls StartRideBar, then RideBar per frame, then StopRideBar; meanwhile
 * SetBonusBar draws a zone and RideBar pulses it until OnBonusWon pays out and starts SetBonusBar
 * again. Tween handles double as busy flags, so one that is still set blocks a repeat. Callbacks
 * hold Refs and test them, because the manager or a widget may be gone when a tween ends.
 */
#include "ui/UiManager.h"

#include <cmath>
#include <utility>

#include "core/GameManager.h"
#include "core/TorvMethods.h"
#include "economy/MoneyManager.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "engine/tween/Tween.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "ui/Celebration.h"
#include "ui/SoundManager.h"
#include "ui/ZentGameEvents.h"

PARK_REGISTER_COMPONENT(UiManager);

// Scene data reaches the buttons' methods by the names registered here, odd spellings included, so
// a rename has to be matched in the scenes.
void UiManager::RegisterFields(engine::TypeBuilder<UiManager>& t) {
    PARK_FIELD(t, txtTotMoney);
    PARK_FIELD(t, txtAddMoney);
    PARK_FIELD(t, moneyIcon);
    PARK_FIELD(t, barArrow);
    PARK_FIELD(t, barArrow2);
    PARK_FIELD(t, barTimeFill);
    PARK_FIELD(t, barBonuses);
    PARK_FIELD(t, barBonusMin);
    PARK_FIELD(t, barBonusMax);
    PARK_FIELD(t, barBonusNormalColor);
    PARK_FIELD(t, barBonusHoverColor);
    PARK_FIELD(t, colorMoneyDeduct);
    PARK_FIELD(t, settingsMainObj);
    PARK_FIELD(t, settingBtnVib);
    PARK_FIELD(t, settingBtnVibOff);
    PARK_FIELD(t, settingBtnSound);
    PARK_FIELD(t, settingBtnSoundOff);
    PARK_FIELD(t, settingBG);
    PARK_FIELD(t, notiColletMoney);
    PARK_FIELD(t, notiRideReady);
    PARK_METHOD(t, BtnSettings);
    PARK_METHOD(t, BtnSettingVib);
    PARK_METHOD(t, BtnSettingVibOff);
    PARK_METHOD(t, BtnSettingSound);
    PARK_METHOD(t, BtnSettingSoundOff);
    PARK_METHOD(t, BtnRetryLevel);
    PARK_METHOD(t, PlayButton);
    PARK_METHOD(t, BtnNextLevel);
    PARK_METHOD(t, SettotEnemiesText);
}

namespace {
// Tolerates an unset reference, so a scene without one of the buttons still works.
void SetActive(const engine::Ref<engine::GameObject>& obj, bool active) {
    if (obj) obj->SetActive(active);
}

// Writes prefix + the short form of `value` (2 places, no trimming).
void WriteAmount(engine::TextGraphic& txt, std::string_view prefix, float value, MidpointRounding rule) {
    const SmallCurrency s = TorvMethods::GetSmallCurrency(value, rule, false, 2);
    txt.text.assign(prefix);
    txt.text += s.number;
    txt.text += s.unit;
}
}  // namespace

// ---- money display ----------------------------------------------------------

void UiManager::StartCounter(float from, float to) {
    StartRoutine(TextCounter(
        txtTotMoney, from, to, kCounterSeconds, [] {}, "$"));
}

void UiManager::ShowBalance(float money, float newMoney) {
    StartCounter(money, newMoney);
}

// The label is a clone of txtAddMoney. Without that template nothing is shown and the counter does
// not start either, because the count is begun by the label's completion callback.
void UiManager::SetTextMoney(float money, float newMoney, float actualMoney) {
    if (!txtAddMoney) return;
    const engine::Transform& tmpl = *txtAddMoney;
    engine::GameObject& label =
        GetWorld().Instantiate(tmpl.GetGameObject(), tmpl.Position(), engine::Quaternion::Identity());
    label.SetActive(true);
    label.GetTransform().SetParent(tmpl.Parent(), true);
    // Copied after SetParent, so the clone ends with the template's local scale whatever the
    // reparenting did to it.
    label.GetTransform().SetLocalScale(tmpl.LocalScale());
    if (engine::TextGraphic* txt = label.GetComponent<engine::TextGraphic>()) {
        if (actualMoney < 0.0f) txt->color = colorMoneyDeduct;
        // The amount is formatted without its sign, which is written separately in front: -40
        // becomes "-", the short form of 40, then " $".
        const SmallCurrency s =
            TorvMethods::GetSmallCurrency(std::fabs(actualMoney), MidpointRounding::AwayFromZero, false, 2);
        txt->text.assign(actualMoney > 0.0f ? "+" : "-");
        txt->text += s.number;
        txt->text += s.unit;
        txt->text += " $";
    }
    engine::Ref<UiManager> self(this);
    engine::Ref<engine::GameObject> labelRef(&label);
    engine::Tween::LocalMoveY(label.GetTransform(), kLabelTopY, kLabelRiseSeconds)
        .SetEase(engine::Ease::InQuint)
        .OnComplete([self, labelRef, money, newMoney] {
            UiManager* ui = self.Get();
            if (!ui) return;
            ui->StartCounter(money, newMoney);
            if (labelRef) ui->GetWorld().Destroy(*labelRef);
            // The handle stays set until the shake's last loop completes, so several changes in
            // quick succession share one shake instead of stacking scale tweens on the icon.
            if (!ui->twMoneyIcon.WasSet() && ui->moneyIcon) {
                ui->twMoneyIcon =
                    engine::Tween::ShakeScale(ui->moneyIcon->GetTransform(), 0.15f, 0.15f, 2, 90.0f, true)
                        .SetLoops(5, engine::LoopType::Yoyo)
                        .OnComplete([self] {
                            if (UiManager* u = self.Get()) u->twMoneyIcon.Reset();
                        });
            }
        });
}

// Only starts the count: the tween does the writing and the routine itself ends after one frame.
// Stopping the routine later therefore does not stop the numbers.
engine::Routine UiManager::TextCounter(engine::Ref<engine::TextGraphic> txt, float startingValue,
                                       float endValue, float time, std::function<void()> action,
                                       std::string addInText) {
    if (!txt) {
        co_await engine::NextFrame{};
        co_return;
    }
    // The tween outlives this sequence; it is tied to the text widget.
    engine::Tween::Float(startingValue, endValue, time,
                         [txt, addInText](float v) {
                             if (txt) WriteAmount(*txt, addInText, v, MidpointRounding::ToEven);
                         })
        .SetLink(*txt)
        .OnComplete([txt, addInText, endValue, action = std::move(action)] {
            // The action runs before the last write, so the text ends on exactly endValue even if
            // the action or a last tween step wrote something else.
            if (action) action();
            if (txt) WriteAmount(*txt, addInText, endValue, MidpointRounding::ToEven);
        });
    co_await engine::NextFrame{};
}

// Null when the scene has no icon, so callers must check the result.
engine::Transform* UiManager::GetTransformMoneyIcon() const {
    return moneyIcon ? &moneyIcon->GetTransform() : nullptr;
}

// ---- ride speed bar ---------------------------------------------------------

namespace {
// The panel is the needle's grandparent in the scene tree. Moving the needle to another depth
// changes which object StartRideBar and StopRideBar show and hide.
engine::GameObject* BarPanel(const engine::Ref<engine::Image>& needle) {
    if (!needle) return nullptr;
    engine::Transform* parent = needle->GetTransform().Parent();
    engine::Transform* panel = parent ? parent->Parent() : nullptr;
    return panel ? &panel->GetGameObject() : nullptr;
}
// What shows the ride time: the fill's own frame (its parent) where it has
// one inside the bar panel, else the fill itself.
engine::GameObject* TimeTrack(engine::Image& fill, const engine::GameObject* panel) {
    engine::Transform* parent = fill.GetTransform().Parent();
    // When the fill sits directly in the bar panel, its parent is the panel itself, and hiding
    // that for an untimed ride would hide the whole bar. In that case the fill alone is switched.
    if (parent && &parent->GetGameObject() != panel) return &parent->GetGameObject();
    return &fill.GetGameObject();
}
}  // namespace

void UiManager::StartRideBar(float dSpeed, float time) {
    if (engine::GameObject* panel = BarPanel(barArrow2)) panel->SetActive(true);
    if (barArrow2) barArrow2->GetTransform().SetLocalEulerAngles(engine::Vector3{0.0f, 0.0f, kNeedleRest});
    // The starting speed becomes the zero point of the needle; RideBar measures each later speed
    // from it.
    defaultSpeedBar = dSpeed;
    if (barTimeFill) {
        // Refilled before the tween starts, since the previous ride may have left the fill
        // drained. A timed ride then empties it from 1 to 0 over its own length.
        barTimeFill->SetFillAmount(1.0f);
        // A ride without a time limit (time -1) runs until its own program
        // ends it: its bar shows no clock at all rather than one that is
        // empty from the start.
        const bool timed = time >= 0.0f;
        if (engine::GameObject* track = TimeTrack(*barTimeFill, BarPanel(barArrow2))) track->SetActive(timed);
        if (timed) engine::Tween::Fill(*barTimeFill, 0.0f, time);
    }
    corBonusBar = StartRoutine(SetBonusBar());
}

// Runs once at ride start and again after each win. The short wait leaves the bar without a zone
// for a moment, so a new one is seen to appear even when the same index is drawn twice running.
engine::Routine UiManager::SetBonusBar() {
    for (const auto& zone : barBonuses)
        if (zone) zone->GetGameObject().SetActive(false);
    co_await engine::WaitForSeconds{kZonePlaceSeconds};
    if (barBonuses.empty()) co_return;  // nothing to win on this bar
    // Set after the wait, because from here on RideBar tests the needle against currIndexBonusBar.
    isBarBonus = true;
    // The upper bound is exclusive, so the draw is a valid index; the empty list has already
    // returned above.
    currIndexBonusBar = engine::Random::Range(0, static_cast<int>(barBonuses.size()));
    if (engine::Image* zone = barBonuses[static_cast<size_t>(currIndexBonusBar)].Get()) {
        zone->GetGameObject().SetActive(true);
        zone->color = barBonusNormalColor;
    }
    // After a win the finished pulse's handle is still set. RideBar would take it for a running
    // pulse and start none for the new zone while the needle stays inside, so it is cleared here.
    if (twCurrBonusBar.WasSet()) {
        twCurrBonusBar.Kill();
        twCurrBonusBar.Reset();
    }
}

void UiManager::RideBar(float speedMax, float speed) {
    if (!barArrow2) return;
    engine::Transform& needle = barArrow2->GetTransform();
    // Maps the speed gained since the start onto the sweep. With a start of 10, a top speed of 30
    // and a current speed of 20, the share is 0.5 and the needle stands at -54.5 degrees; at top
    // speed it reaches -109.
    const float z = (speed - defaultSpeedBar) / (speedMax - defaultSpeedBar) * kNeedleSweep;
    needle.SetLocalEulerAngles(engine::Vector3{0.0f, 0.0f, z});
    if (!isBarBonus) return;

    // Bar units: the needle angle read back in (-180, 180], less a full turn.
    float a = needle.LocalEulerAngles().z;
    if (a > 180.0f) a -= 360.0f;
    // The zone limits are stored in these shifted units. A needle at 0 reads -360, one at -54.5
    // reads -414.5, and full sweep reads -469.
    const float v = a - 360.0f;
    const size_t i = static_cast<size_t>(currIndexBonusBar);
    // The zone images and their two limit lists are parallel and filled in by the scene; an index
    // missing from one of them means no bonus test.
    if (i >= barBonuses.size() || i >= barBonusMin.size() || i >= barBonusMax.size()) return;
    engine::Image* zone = barBonuses[i].Get();
    // Values fall as the speed rises, so barBonusMax holds the lower number and barBonusMin the
    // higher. Both ends count as inside.
    const bool inside = barBonusMax[i] <= v && v <= barBonusMin[i];
    if (inside) {
        // The bonus comes from the pulse's completion, so the needle must stay inside for 5 legs
        // of 0.1 s, half a second in all. This early return lets a running pulse go on instead of
        // restarting it each frame.
        if (twCurrBonusBar.WasSet() || !zone) return;
        engine::Ref<UiManager> self(this);
        twCurrBonusBar = engine::Tween::Color(*zone, barBonusHoverColor, kPulseLegSeconds)
                             .SetLoops(kPulseLegs, engine::LoopType::Yoyo)
                             .SetEase(engine::Ease::InOutSine)
                             .OnComplete([self] {
                                 if (UiManager* ui = self.Get()) ui->OnBonusWon();
                             });
        return;
    }
    // Leaving the zone drops the progress made; coming back starts a new pulse from the first leg.
    if (twCurrBonusBar.WasSet()) {
        twCurrBonusBar.Kill();
        twCurrBonusBar.Reset();
    }
    if (zone) zone->color = barBonusNormalColor;
}

// Clears isBarBonus first, so RideBar stops testing the spent zone until SetBonusBar has placed
// the next one.
void UiManager::OnBonusWon() {
    isBarBonus = false;
    // The +1 makes kBonusMax itself possible, as the integer range leaves out its upper bound. The
    // draw is multiplied by the level: 50 at level 3 pays 150.
    const int r = engine::Random::Range(kBonusMin, kBonusMax + 1);
    MoneyManager::instance()->AddMoney(static_cast<float>(r * GameManager::instance()->CurrentLevel()));
    ZentGameEvents::instance()->Haptic(engine::HapticKind::Success);
    if (Celebration* party = Celebration::Current()) party->BonusWon();
    corBonusBar = StartRoutine(SetBonusBar());
}

void UiManager::StopRideBar(float /*dSpeed*/) {
    defaultSpeedBar = 0.0f;
    if (barArrow2) barArrow2->GetTransform().SetLocalEulerAngles(engine::Vector3{0.0f, 0.0f, kNeedleRest});
    if (engine::GameObject* panel = BarPanel(barArrow2)) panel->SetActive(false);
}

// ---- settings panel ---------------------------------------------------------

void UiManager::BtnSettings() {
    // The background's active state is the record of whether the panel is open; no separate flag
    // is kept.
    if (settingBG && settingBG->ActiveSelf())
        SettingsObjsActiveAll(false);
    else
        SettingsObjsActive(true);
}

// The toggle buttons follow the stored settings, not isActive, which reaches only the background.
// One button of each pair is shown, the one for the current state.
void UiManager::SettingsObjsActive(bool isActive) {
    const bool haptic = IsHaptic();
    SetActive(settingBtnVib, haptic);
    SetActive(settingBtnVibOff, !haptic);
    const bool sound = IsSound();
    SetActive(settingBtnSound, sound);
    SetActive(settingBtnSoundOff, !sound);
    SetActive(settingBG, isActive);
}

// Used for closing, where both buttons of each pair must go, whichever one was visible.
void UiManager::SettingsObjsActiveAll(bool isActive) {
    SetActive(settingBtnVib, isActive);
    SetActive(settingBtnVibOff, isActive);
    SetActive(settingBtnSound, isActive);
    SetActive(settingBtnSoundOff, isActive);
    SetActive(settingBG, isActive);
}

// Each button stands for the state it shows, so pressing the "on" button switches vibration off
// and swaps in its partner.
void UiManager::BtnSettingVib() {
    SetIsHaptic(false);
    SetActive(settingBtnVib, false);
    SetActive(settingBtnVibOff, true);
}

void UiManager::BtnSettingVibOff() {
    SetIsHaptic(true);
    SetActive(settingBtnVib, true);
    SetActive(settingBtnVibOff, false);
}

void UiManager::BtnSettingSound() {
    SetIsSound(false);
    SetActive(settingBtnSound, false);
    SetActive(settingBtnSoundOff, true);
    SoundManager::instance()->SoundOff();
}

void UiManager::BtnSettingSoundOff() {
    SetIsSound(true);
    SetActive(settingBtnSound, true);
    SetActive(settingBtnSoundOff, false);
    // Sound is switched back on before the sample is asked for; in the other order the sample
    // would be requested while sound is still off.
    SoundManager* sound = SoundManager::instance();
    sound->SoundON();
    sound->Collect();  // a sample of the coin sound
}

// ---- notices ----------------------------------------------------------------

void UiManager::PopNotice(engine::GameObject* notice, engine::TweenHandle UiManager::*handle) {
    if ((this->*handle).WasSet() || !notice) return;  // a pop is showing; this call is dropped
    notice->SetActive(true);
    engine::Ref<UiManager> self(this);
    engine::Ref<engine::GameObject> obj(notice);
    const engine::Vector3 full{kNoticeScale, kNoticeScale, kNoticeScale};
    this->*handle = engine::Tween::Scale(notice->GetTransform(), full, kNoticeGrowSeconds)
                        .SetEase(engine::Ease::OutQuint)
                        .OnComplete([self, obj, handle] {
                            UiManager* ui = self.Get();
                            if (!ui || !obj) return;
                            // The shrink tween replaces the grow tween in the same handle, so the
                            // notice counts as busy without a gap until the Reset at the end.
                            ui->*handle =
                                engine::Tween::Scale(obj->GetTransform(), 0.0f, kNoticeShrinkSeconds)
                                    .SetEase(engine::Ease::OutQuint)
                                    .SetDelay(kNoticeHoldSeconds)
                                    .OnComplete([self, obj, handle] {
                                        UiManager* u = self.Get();
                                        if (obj) obj->SetActive(false);
                                        if (u) (u->*handle).Reset();
                                    });
                        });
}

void UiManager::NotiFyCollectMoney() {
    PopNotice(notiColletMoney.Get(), &UiManager::twNotiCollectMoney);
}

void UiManager::NotiFyRideReady() {
    PopNotice(notiRideReady.Get(), &UiManager::twNotiRideReady);
}

// ---- screen hooks -----------------------------------------------------------

void UiManager::ShowHideLevelFailedUi(bool /*value*/, float /*time*/) {
    ZentGameEvents::instance()->Haptic(engine::HapticKind::Failure);
}

void UiManager::BtnRetryLevel() {
    ShowHideLevelFailedUi(false, 0.0f);
}

// Left from the level-based layout: these buttons do nothing in the park.
void UiManager::TapText(bool /*isShow*/) {}
void UiManager::PlayButton() {}
void UiManager::BtnNextLevel() {}
void UiManager::SettotEnemiesText() {}
