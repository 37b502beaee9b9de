#pragma once
// How a zone on the ground answers the player: its ring lights up while the
// keeper's stand fills it, its price reads in its own colour while the
// balance can pay it and dimmed while it cannot, and a refused stop makes the
// price flash red and shake (beside the failure buzz).
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"
#include "engine/runtime/Object.h"

namespace engine {
class Image;
class TextGraphic;
}  // namespace engine
class Operation;

class ZoneLook : public engine::Behaviour {
    PARK_COMPONENT(ZoneLook, engine::Behaviour)

public:
    engine::Ref<engine::Image> ring;
    engine::Ref<engine::Image> fill;
    // The price (or the zone's word, "RIDE!", "VIEW") under the ring.
    engine::Ref<engine::TextGraphic> cost;
    static void RegisterFields(engine::TypeBuilder<ZoneLook>& t);

    void Awake() override;
    void Update() override;

    // The keeper stopped in the zone and it refused him: flash and shake the
    // price when the balance is what stands in the way.
    void Refused();
    // Whether the balance pays what the zone asks now (true for a zone that
    // sells nothing).
    bool Affordable() const;
    bool Flashing() const { return flashLeft_ > 0.0f; }

    static constexpr float kFlashSeconds = 0.6f;  // game time
    static constexpr float kShakeUnits = 18.0f;   // canvas units either side
    // How the ring lights while it fills: toward white and a little wider
    // (share of its size), faster on than off (per second).
    static constexpr float kGlowOn = 10.0f, kGlowOff = 4.0f, kGlowWhite = 0.7f, kGlowGrowth = 0.08f;
    // The unaffordable price: this share of its colour, and this alpha.
    static constexpr float kDimShade = 0.6f, kDimAlpha = 0.75f;
    static constexpr engine::Color kRefusedRed{1.0f, 0.22f, 0.18f, 1.0f};

private:
    engine::Ref<Operation> zone_;
    engine::Color ringColour_, costColour_;
    engine::Vector3 costPosition_;
    float glow_ = 0.0f;
    float flashLeft_ = 0.0f;
};
