#include "economy/MoneyCollection.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/ExtensionMethods.h"
#include "core/MoneySum.h"
#include "core/PoolManager.h"
#include "economy/MoneyManager.h"
#include "economy/MoneyObjMove.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Log.h"
#include "engine/runtime/Prefs.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/widgets/Text.h"
#include "ui/Celebration.h"
#include "ui/UiManager.h"

PARK_REGISTER_COMPONENT(MoneyCollection);

void MoneyCollection::RegisterFields(engine::TypeBuilder<MoneyCollection>& t) {
    PARK_FIELD(t, txtMoneyText);
    PARK_FIELD(t, Vfx);
    PARK_FIELD(t, Vfx2);
    PARK_FIELD(t, Vfx3);
    PARK_FIELD(t, txtBg);
    PARK_FIELD(t, moneyCollider);
    PARK_FIELD(t, moneyObjSpawnPoint).Required();
    PARK_FIELD(t, moneyObjTargetA).Required();
    PARK_FIELD(t, moneyObjTargetB).Required();
    PARK_FIELD(t, money);
    PARK_FIELD(t, moneyObjRows);
    PARK_FIELD(t, moneyObjCol).Range(1, 2);
}

void MoneyCollection::Awake() {
    // An empty pile: nothing to collect and no label, whatever the scene set.
    if (money > 0.0f) return;
    if (moneyCollider) moneyCollider->SetEnabled(false);
    if (txtBg) txtBg->SetActive(false);
}

void MoneyCollection::KeepWaitingUnder(std::string key, float fare) {
    key_ = std::move(key);
    fare_ = fare;
}

float MoneyCollection::StoredAmount() const {
    const float stored = engine::Prefs::GetFloat(key_, 0.0f);
    if (std::isfinite(stored) && stored >= 0.0f) return stored;
    engine::Log::Warning("store: '" + key_ + "' holds " + std::to_string(stored) +
                         ", no amount a cash pile can hold; the pile starts empty");
    return 0.0f;
}

void MoneyCollection::Start() {
    if (key_.empty()) return;
    const float stored = StoredAmount();
    if (!(stored > 0.0f)) return;
    money = stored;
    if (moneyCollider) moneyCollider->SetEnabled(true);
    if (txtBg) txtBg->SetActive(true);
    // A banknote a fare, as they were paid in, or one for a stored amount
    // that is less than a fare.
    const double fares = fare_ > 0.0f ? std::ceil(static_cast<double>(stored) / fare_) : 1.0;
    const int notes = static_cast<int>(std::clamp(fares, 1.0, static_cast<double>(kMaxRestoredNotes)));
    for (int i = 0; i < notes; ++i) LayBanknote();
}

void MoneyCollection::LayBanknote() {
    PoolingSystem* pool = PoolManager::instance()->poolMoney.Get();
    engine::GameObject* note = pool ? pool->GetObject() : nullptr;
    if (!note) return;
    engine::Transform& slot = moneyObjCol == 1 ? *moneyObjTargetA : *moneyObjTargetB;
    engine::Transform& t = note->GetTransform();
    t.SetPosition(slot.Position() +
                  engine::Vector3{0.0f, static_cast<float>(moneyObjRows) * kRowHeight, 0.0f});
    // Where a paid-in banknote comes to rest: turned as its slot is.
    t.SetRotation(slot.Rotation());
    t.SetLocalScale(engine::Vector3{kRestingScale, kRestingScale, kRestingScale});
    OntoStack(*note, t.Position().y + kRowHeight);
}

void MoneyCollection::OntoStack(engine::GameObject& note, float top) {
    // The label's own place is where it stands over an empty pile.
    if (stackMoneyObj.empty() && txtBg) labelRest_ = txtBg->GetTransform().LocalPosition();
    stackMoneyObj.emplace_back(&note);
    LiftLabelOver(top);
    if (++moneyObjCol == 3) {
        ++moneyObjRows;
        moneyObjCol = 1;
    }
}

void MoneyCollection::AddMoney(float m) {
    money = MoneySum::Add(money, m);
    // Written with the fare that filled it: the fare is in the pile, and on
    // disk, in the same save.
    if (!key_.empty()) {
        engine::Prefs::SetFloat(key_, money);
        engine::Prefs::Save();
    }
    if (!(money > 0.0f)) return;
    if (moneyCollider) moneyCollider->SetEnabled(true);
    if (txtBg) txtBg->SetActive(true);
    UiManager::instance()->NotiFyCollectMoney();

    PoolingSystem* pool = PoolManager::instance()->poolMoney.Get();
    engine::GameObject* note = pool ? pool->GetObject() : nullptr;
    if (!note) return;
    engine::Transform& t = note->GetTransform();
    const engine::Vector3 rise{0.0f, static_cast<float>(moneyObjRows) * kRowHeight, 0.0f};
    t.SetPosition(moneyObjSpawnPoint->Position() + rise);
    t.SetRotation(engine::Quaternion::Identity());
    t.SetLocalScale(engine::Vector3{0.0f, 0.0f, 0.0f});
    engine::Tween::Scale(t, kRestingScale, kGrowSeconds).SetEase(engine::Ease::OutQuint);

    const float flight = engine::Random::Range(kMinFlight, kMaxFlight);
    engine::Transform& slot = moneyObjCol == 1 ? *moneyObjTargetA : *moneyObjTargetB;
    const engine::Vector3 landing = slot.Position() + rise;
    const engine::Vector3 e = slot.EulerAngles();
    const float jitter = engine::Random::Range(-kSpinJitter, kSpinJitter);
    engine::Tween::Rotate(t, engine::Vector3{e.x, e.y + jitter, e.z + 360.0f}, flight,
                          engine::RotateMode::LocalAxisAdd)
        .SetEase(engine::Ease::OutQuad);
    engine::Tween::Jump(t, landing, kJumpPower, 1, flight);
    OntoStack(*note, landing.y + kRowHeight);
}

void MoneyCollection::CollectMoney() {
    if (!(money > 0.0f)) return;
    // Emptied before the credit: both reach the disk in the credit's save,
    // so the pile pays once across a kill or a restart.
    if (!key_.empty()) engine::Prefs::SetFloat(key_, 0.0f);
    MoneyManager::instance()->AddMoney(money);
    money = 0.0f;
    if (moneyCollider) moneyCollider->SetEnabled(false);
    if (txtBg) {
        txtBg->SetActive(false);
        if (!stackMoneyObj.empty()) txtBg->GetTransform().SetLocalPosition(labelRest_);
    }
    ShowVfx(Vfx3.Get());
    if (Celebration* party = Celebration::Current()) party->CashCollected(GetTransform());
    moneyObjRows = 0;
    moneyObjCol = 1;
    StartRoutine(FlyOut());
}

void MoneyCollection::LiftLabelOver(float stackTop) {
    engine::GameObject* label = txtBg.Get();
    if (!label) return;
    // The label stands at its own height, or over the notes once they reach it.
    engine::Transform& t = label->GetTransform();
    t.SetLocalPosition(labelRest_);
    const engine::Vector3 at = t.Position();
    if (at.y < stackTop + kLabelOverNotes) t.SetPosition({at.x, stackTop + kLabelOverNotes, at.z});
}

void MoneyCollection::ShowVfx(engine::GameObject* vf) {
    if (!vf) return;
    vf->SetActive(true);
    engine::Ref<engine::GameObject> effect(vf);
    ExtensionMethods::Wait(
        *this,
        [effect] {
            if (effect) effect->SetActive(false);
        },
        kVfxSeconds);
}

namespace {
// Seconds of rounding allowed when a banknote's turn is compared with the clock.
constexpr double kTurnSlack = 1e-6;
}  // namespace

engine::Routine MoneyCollection::FlyOut() {
    // The copy pops the first-landed banknote first. A fly-out still running
    // from an earlier collection keeps its own banknotes.
    std::vector<engine::Ref<engine::GameObject>> leaving;
    leaving.swap(flyOut_);
    leaving.clear();
    leaving.insert(leaving.end(), stackMoneyObj.rbegin(), stackMoneyObj.rend());
    stackMoneyObj.clear();
    const size_t count = leaving.size();
    const double gap = count ? static_cast<double>(kFlyOutSeconds) / static_cast<double>(count) : 0.0;
    // Banknote k leaves k x gap after the first. Waits end on frame
    // boundaries, so each frame sends every banknote whose turn has come:
    // the cadence holds at any frame rate, several per frame for a big pile.
    const double start = GetWorld().GetTime().time;
    size_t sent = 0;
    for (;;) {
        const double elapsed = GetWorld().GetTime().time - start;
        while (!leaving.empty() && static_cast<double>(sent) * gap <= elapsed + kTurnSlack) {
            engine::Ref<engine::GameObject> note = leaving.back();
            leaving.pop_back();
            ++sent;
            if (note)
                if (MoneyObjMove* mover = note->GetComponent<MoneyObjMove>()) mover->Move(true);
        }
        if (leaving.empty()) break;
        co_await engine::WaitForSeconds{static_cast<float>(static_cast<double>(sent) * gap - elapsed)};
    }
    // The sequence lasts its 0.37 s whatever the frame rate.
    const double left = static_cast<double>(sent) * gap - (GetWorld().GetTime().time - start);
    if (left > kTurnSlack) co_await engine::WaitForSeconds{static_cast<float>(left)};
    // Hand the storage back for the next collection.
    if (flyOut_.capacity() < leaving.capacity()) flyOut_.swap(leaving);
}
