#pragma once
// The ride speed bar explains itself once: the first time it shows, a hint
// beside it says what to do ("Hold to speed up — keep the needle in the
// green for a bonus") for `seconds` of its ride; from then on
// ("IsRideBarHint" stored 1 as it shows) the bar shows without it.
#include <string>

#include "core/StoredProperty.h"
#include "engine/runtime/Component.h"
#include "engine/runtime/GameObject.h"

class RideBarHint : public engine::Behaviour {
    PARK_COMPONENT(RideBarHint, engine::Behaviour)

public:
    engine::Ref<engine::GameObject> hint;
    float seconds = 6.0f;  // game time
    static void RegisterFields(engine::TypeBuilder<RideBarHint>& t);

    void OnEnable() override;
    void Update() override;

    bool Seen() const { return seen_.Get(); }

private:
    float left_ = 0.0f;
    StoredFlag seen_{std::string(StoreKeys::kIsRideBarHint), FlagRule::NonZeroIsTrue, 0};
};
