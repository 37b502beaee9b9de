#include "economy/Chest.h"

#include "economy/MoneyManager.h"
#include "economy/MoneyObjMove.h"
#include "engine/physics/BoxCollider.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "engine/tween/Tween.h"
#include "ui/ZentGameEvents.h"

PARK_REGISTER_COMPONENT(Chest);

void Chest::RegisterFields(engine::TypeBuilder<Chest>& t) {
    PARK_FIELD(t, moneyObjs);
    PARK_FIELD(t, money);
    PARK_FIELD(t, colliderMain).Required();
    PARK_FIELD(t, highlightObj);
}

void Chest::Collect() {
    if (highlightObj) highlightObj->SetActive(false);
    // The zone stops reacting, so the chest pays only once.
    if (colliderMain) colliderMain->SetEnabled(false);
    // Cleared before the credit: both saves of this step reach the disk
    // together, and should they ever not, the chest is lost rather than
    // paid twice.
    if (!waiting_.key.empty()) waiting_.Set(false);
    MoneyManager::instance()->AddMoney(static_cast<float>(money));
    StartRoutine(ChestSequence());
}

engine::Routine Chest::ChestSequence() {
    for (size_t i = 0; i < moneyObjs.size(); ++i) {
        ZentGameEvents::instance()->Haptic(engine::HapticKind::SoftImpact);
        if (MoneyObjMove* note = moneyObjs[i].Get()) note->Move(false);
        co_await engine::WaitForSeconds{kNoteInterval};
    }
    co_await engine::WaitForSeconds{kAfterNotes};
    for (const auto& note : moneyObjs)
        if (note) note->GetGameObject().SetActive(false);
    engine::Transform& t = GetTransform();
    engine::Tween::LocalMoveY(t, kSinkY, kSinkSeconds);
    engine::Tween::LocalRotate(t, engine::Vector3{0.0f, 360.0f, 0.0f}, kTurnSeconds,
                               engine::RotateMode::LocalAxisAdd)
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
    engine::Tween::Scale(t, 0.0f, kShrinkSeconds).SetEase(engine::Ease::OutQuint);
    co_await engine::WaitForSeconds{kBeforeDestroy};
    GetWorld().Destroy(GetGameObject());
}
