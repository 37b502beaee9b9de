/*
 * Carries a banknote across the world to the point under the money icon. Move only sets the flags,
 * plays the trail and starts a delayed shrink; Update does the travelling and asks IconTarget for
 * a fresh point each frame. Arrival ends the flight, puts the resting scale back and, when
 * isReturnToPool is set, hands the object to the money pool.
 */
#include "economy/MoneyObjMove.h"

#include "core/PoolManager.h"
#include "engine/graphics/Camera.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "engine/tween/Tween.h"
#include "engine/widgets/RectTransform.h"
#include "ui/UiManager.h"

PARK_REGISTER_COMPONENT(MoneyObjMove);

void MoneyObjMove::RegisterFields(engine::TypeBuilder<MoneyObjMove>& t) {
    PARK_FIELD(t, isMove);
    PARK_FIELD(t, isReturnToPool);
    PARK_FIELD(t, trail);
}

void MoneyObjMove::Move(bool isPool) {
    isReturnToPool = isPool;
    isMove = true;
    if (engine::ParticleSystem* sparkles = trail.Get()) sparkles->Play();
    // The shrink is done 0.33 + 0.45 = 0.78 s after the start, or about 13 units of flight at full
    // speed; a shorter flight arrives first, so the handle is kept for Update to kill.
    shrink_ = engine::Tween::Scale(GetTransform(), kFlightScale, kShrinkSeconds).SetDelay(kShrinkDelay);
}

bool MoneyObjMove::IconTarget(engine::Vector3& target) {
    engine::Camera* camera = engine::Camera::Main();
    engine::Transform* icon = UiManager::instance()->GetTransformMoneyIcon();
    if (!camera || !icon) return false;
    // A widget's screen point is the centre of its on-screen rectangle; any
    // other object is taken at its position as given.
    engine::Vector3 screen = icon->Position();
    if (const auto* rect = icon->GetGameObject().GetComponent<engine::RectTransform>()) {
        const engine::Vector2 c = rect->ScreenRect().Center();
        screen = engine::Vector3{c.x, c.y, 0.0f};
    }
    screen.z = kDepth;
    target = camera->ScreenToWorldPoint(screen);
    return true;
}

void MoneyObjMove::Update() {
    if (!isMove) return;
    engine::Vector3 target;
    // With no camera or icon the note waits where it is, still marked as moving, and tries again
    // next frame.
    if (!IconTarget(target)) return;
    engine::Transform& t = GetTransform();
    const float step = kSpeed * GetWorld().GetTime().deltaTime;
    // MoveTowards never passes the target, so once it is within one step (about 0.28 units at 60
    // frames a second) the note lands on it and the distance test below holds.
    const engine::Vector3 next = engine::Vector3::MoveTowards(t.Position(), target, step);
    t.SetPosition(next);
    if ((next - target).SqrMagnitude() >= 1e-10f) return;
    isMove = false;
    if (engine::ParticleSystem* sparkles = trail.Get()) sparkles->Stop();
    // A shrink still under way would undo the resting scale.
    shrink_.Kill();
    t.SetLocalScale(engine::Vector3{kRestingScale, kRestingScale, kRestingScale});
    if (isReturnToPool) {
        if (PoolingSystem* pool = PoolManager::instance()->poolMoney.Get())
            pool->ReturnToPool(GetGameObject());
    }
}
