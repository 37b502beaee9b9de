/*
 * Animates a ground zone's ring and price from the state of other objects. Awake stores the
 * scene's colours and the price's position, and Update rebuilds the look from those stored values
 * each frame, so no tint or offset builds up. Refused only starts a timer, which Update plays out.
 */
#include "ui/ZoneLook.h"

#include <cmath>

#include "economy/MoneyManager.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/Text.h"
#include "player/Operation.h"

PARK_REGISTER_COMPONENT(ZoneLook);

void ZoneLook::RegisterFields(engine::TypeBuilder<ZoneLook>& t) {
    PARK_FIELD(t, ring);
    PARK_FIELD(t, fill);
    PARK_FIELD(t, cost);
}

void ZoneLook::Awake() {
    zone_ = GetComponent<Operation>();
    if (engine::Image* r = ring.Get()) ringColour_ = r->color;
    if (engine::TextGraphic* c = cost.Get()) {
        costColour_ = c->color;
        costPosition_ = c->GetTransform().LocalPosition();
    }
}

bool ZoneLook::Affordable() const {
    const Operation* op = zone_.Get();
    // A negative price means the zone sells nothing, which counts as affordable.
    const int64_t price = op ? ZoneOfferPrice(*op) : -1;
    return price < 0 || MoneyManager::instance()->currentMoney() >= static_cast<float>(price);
}

void ZoneLook::Refused() {
    if (!Affordable()) flashLeft_ = kFlashSeconds;
}

void ZoneLook::Update() {
    const float dt = GetWorld().GetTime().deltaTime;
    if (engine::Image* r = ring.Get()) {
        const engine::Image* f = fill.Get();
        const bool filling = f && f->FillAmount() > 0.0f;
        // Lighting up fully takes 0.1 s and fading out 0.25 s.
        glow_ = filling ? std::fmin(1.0f, glow_ + kGlowOn * dt) : std::fmax(0.0f, glow_ - kGlowOff * dt);
        // Whitening moves in eighths while alpha and size stay smooth: a glow of 0.4 rounds to 3/8
        // and gives 0.2625.
        const float w = std::round(glow_ * 8.0f) / 8.0f * kGlowWhite;
        r->color = {ringColour_.r + (1.0f - ringColour_.r) * w, ringColour_.g + (1.0f - ringColour_.g) * w,
                    ringColour_.b + (1.0f - ringColour_.b) * w,
                    ringColour_.a + (1.0f - ringColour_.a) * glow_};
        const float grown = 1.0f + kGlowGrowth * glow_;
        r->GetTransform().SetLocalScale({grown, grown, 1.0f});
    }
    engine::TextGraphic* c = cost.Get();
    if (!c) return;
    engine::Color shown = costColour_;
    if (!Affordable())
        shown = {costColour_.r * kDimShade, costColour_.g * kDimShade, costColour_.b * kDimShade,
                 costColour_.a * kDimAlpha};
    engine::Vector3 at = costPosition_;
    if (flashLeft_ > 0.0f) {
        flashLeft_ = std::fmax(0.0f, flashLeft_ - dt);
        // Time since the refusal. Each pulse lasts 0.2 s, so red peaks at 0.1, 0.3 and 0.5 s; at
        // 0.6 s both red and shake are back to zero.
        const float t = kFlashSeconds - flashLeft_;
        // Three red pulses, and a shake that dies away with them.
        // In quarters: a text's colour is part of its kept layout.
        const float red =
            std::round(4.0f * std::fabs(engine::Mathf::Sin(t * 3.0f * 3.14159265f / kFlashSeconds))) / 4.0f;
        shown = {shown.r + (kRefusedRed.r - shown.r) * red, shown.g + (kRefusedRed.g - shown.g) * red,
                 shown.b + (kRefusedRed.b - shown.b) * red, shown.a + (1.0f - shown.a) * red};
        at.x +=
            engine::Mathf::Sin(t * 2.0f * 3.14159265f * 12.0f) * kShakeUnits * (flashLeft_ / kFlashSeconds);
    }
    c->color = shown;
    c->GetTransform().SetLocalPosition(at);
}
