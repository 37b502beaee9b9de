#pragma once
// The unlock zone of a locked park area: sells it once, hides the zone's
// objects for good and, when set, lets visitors idle in the new area. Its
// stored flag is keyed by its own object's name, read at every access.
#include <string>
#include <vector>

#include "core/StoredProperty.h"
#include "engine/runtime/GameObject.h"
#include "player/ZoneTargets.h"

namespace engine {
class Image;
}  // namespace engine

class UnLockNewPart : public UnlockZoneTarget {
    PARK_COMPONENT(UnLockNewPart, UnlockZoneTarget)

public:
    engine::Ref<engine::Image> imgFillStart;
    std::vector<engine::Ref<engine::GameObject>> operationObjs;  // hidden for good by the unlock
    int cost = 250000;                                           // dollars
    bool isUserPointExpand = false;

    static void RegisterFields(engine::TypeBuilder<UnLockNewPart>& t);

    // "BuiltPart2" + this object's name; any non-zero value reads true.
    bool isBuiltPart2() const;
    void SetIsBuiltPart2(bool value);

    // True when the fill started or the area is already open.
    bool StartUnLock() override;
    void CancelStartUnLock() override;
    int64_t OfferPrice() const override { return isBuiltPart2() ? -1 : cost; }

    void Start() override;

private:
    void UnLockPart2();
    void Unlock();
    const StoredFlag& Store() const;

    // The flag's key and the name it was composed from: composed again only
    // when the name changes, so the zone's look reads it every frame without
    // building a string.
    mutable StoredFlag store_;
    mutable std::string storeName_;
    mutable bool storeComposed_ = false;
};
