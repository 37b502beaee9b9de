#include "ui/RideBarHint.h"

#include "engine/runtime/World.h"

PARK_REGISTER_COMPONENT(RideBarHint);

void RideBarHint::RegisterFields(engine::TypeBuilder<RideBarHint>& t) {
    PARK_FIELD(t, hint);
    PARK_FIELD(t, seconds).Range(0.0, 600.0);
}

void RideBarHint::OnEnable() {
    engine::GameObject* h = hint.Get();
    // Once: stored as it shows, so a ride left half way does not show it again.
    const bool show = !Seen();
    left_ = show ? seconds : 0.0f;
    if (h && h->ActiveSelf() != show) h->SetActive(show);
    if (show) seen_.Set(true);
}

void RideBarHint::Update() {
    if (left_ <= 0.0f) return;
    left_ -= GetWorld().GetTime().deltaTime;
    if (left_ > 0.0f) return;
    if (engine::GameObject* h = hint.Get()) h->SetActive(false);
}
