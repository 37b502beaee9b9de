#include "economy/MoneyCollection.h"

#include "core/ExtensionMethods.h"
#include "core/PoolManager.h"
#include "economy/MoneyManager.h"
#include "economy/MoneyObjMove.h"
#include "platform/core/Random.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"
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

void MoneyCollection::AddMoney(float m) {
    money += m;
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
    // The label's own place is where it stands over an empty pile.
    if (stackMoneyObj.empty() && txtBg) labelRest_ = txtBg->GetTransform().LocalPosition();
    stackMoneyObj.emplace_back(note);
    LiftLabelOver(landing.y + kRowHeight);

    if (++moneyObjCol == 3) {
        ++moneyObjRows;
        moneyObjCol = 1;
    }
}

void MoneyCollection::CollectMoney() {
    if (!(money > 0.0f)) return;
    MoneyManager::instance()->AddMoney(money);
    money = 0.0f;
    if (moneyCollider) moneyCollider->SetEnabled(false);
    if (txtBg) {
        txtBg->SetActive(false);
        if (!stackMoneyObj.empty()) txtBg->GetTransform().SetLocalPosition(labelRest_);
    }
    ShowVfx(Vfx3.Get());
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
