/*
 * Sells a locked area by way of a timed fill: StartUnLock checks the balance and starts filling an
 * image, and the end of the fill calls Unlock, which pays, stores the flag and hides the zone's
 * objects. Nothing is paid before that, so CancelStartUnLock has no money to give back. Start
 * reads the stored flag and repeats only the hiding, without payment or effects.
 */
#include "rides/UnLockNewPart.h"

#include "core/ExtensionMethods.h"
#include "economy/MoneyManager.h"
#include "engine/widgets/Image.h"
#include "ui/Celebration.h"
#include "ui/SoundManager.h"
#include "ui/ZentGameEvents.h"
#include "visitors/UserManager.h"

void UnLockNewPart::RegisterFields(engine::TypeBuilder<UnLockNewPart>& t) {
    PARK_FIELD(t, imgFillStart);
    PARK_FIELD(t, operationObjs);
    PARK_FIELD(t, cost);
    PARK_FIELD(t, isUserPointExpand);
}

// The key follows the object's name at every access, so renaming the zone
// reads another key.
const StoredFlag& UnLockNewPart::Store() const {
    // The separate boolean forces the first composition even for an empty name, which would equal
    // the initial storeName_.
    if (!storeComposed_ || storeName_ != Name()) {
        storeName_ = Name();
        store_ =
            StoredFlag{StoreKeys::Compose(StoreKeys::kBuiltPart2Prefix, Name()), FlagRule::NonZeroIsTrue, 0};
        storeComposed_ = true;
    }
    return store_;
}

bool UnLockNewPart::isBuiltPart2() const {
    return Store().Get();
}
void UnLockNewPart::SetIsBuiltPart2(bool value) {
    Store().Set(value);
}

void UnLockNewPart::Start() {
    // An area bought before a restart is open from the first frame.
    if (isBuiltPart2()) UnLockPart2();
}

bool UnLockNewPart::StartUnLock() {
    if (MoneyManager::instance()->currentMoney() < static_cast<float>(cost)) return false;
    if (isBuiltPart2()) return true;
    if (engine::Image* img = imgFillStart.Get()) {
        // The fill ends later, so the callback holds a Ref and does nothing if this zone is gone
        // by then.
        engine::Ref<UnLockNewPart> self(this);
        ExtensionMethods::TwStartImageFillOperation(this, *img, [self] {
            if (UnLockNewPart* u = self.Get()) u->Unlock();
        });
    }
    return true;
}

void UnLockNewPart::CancelStartUnLock() {
    if (engine::Image* img = imgFillStart.Get())
        ExtensionMethods::TwCancelImageFillOperation(this, *img, [] {});
}

void UnLockNewPart::Unlock() {
    // The balance may have dropped during the fill, so a refused payment must leave the flag and
    // the objects untouched.
    if (!MoneyManager::instance()->Buy(cost)) return;
    SetIsBuiltPart2(true);
    UnLockPart2();
    SoundManager::instance()->Unlock();
    if (Celebration* party = Celebration::Current()) party->AreaUnlocked(GetTransform());
    ZentGameEvents::instance()->Haptic(engine::HapticKind::Success);
    if (isUserPointExpand) UserManager::instance()->SetPointIdle2();
}

void UnLockNewPart::UnLockPart2() {
    ExtensionMethods::SetActiveAll(operationObjs, false);
}

PARK_REGISTER_COMPONENT(UnLockNewPart);
