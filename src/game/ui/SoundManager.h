#pragma once
// Background music and the effects (coin, ride built, manager hired, area
// unlocked, upgrade bought, zone refused, button tapped), obeying the
// player's sound setting. The setting governs only its two sources: the
// music and the effects.
#include <memory>
#include <string>

#include "core/MonoSingleton.h"
#include "core/StoredProperty.h"
#include "player/ZoneTargets.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class SoundManager : public MonoSingleton<SoundManager>, public SoundZoneTarget {
    PARK_COMPONENT(SoundManager, MonoSingleton<SoundManager>)

public:
    static void RegisterFields(engine::TypeBuilder<SoundManager>& t);

    // Sound is on for any stored value but 0 (default 1).
    bool IsSound() const { return isSound_.Get(); }
    void SetIsSound(bool value) const { isSound_.Set(value); }

    // Takes the music source over: it plays when this says so, never by
    // itself when it appears.
    void Awake() override;
    // Starts the music when sound is on.
    void Start() override;
    // Stores sound off and stops the music.
    void SoundOff();
    // Stores sound on and plays the music from its start.
    void SoundON();
    // The coin sound (a quarter volume one-shot), when sound is on.
    void Collect() override;
    // The ride-built sound (full volume one-shot), when sound is on.
    void BuildRide();
    // The fanfare of a manager hired.
    void Hire();
    // The celebration of the second area opening.
    void Unlock();
    // A purchase at a ride's upgrade zone (a seat today).
    void Upgrade();
    // The keeper stands still in a zone he cannot pay for.
    void Refused() override;
    // A button of the interface pressed (scene data binds it beside the
    // button's own handler).
    void Tap();

    static constexpr float kCollectVolume = 0.25f;
    static constexpr float kHireVolume = 0.9f;
    static constexpr float kUnlockVolume = 1.0f;
    static constexpr float kUpgradeVolume = 0.8f;
    static constexpr float kRefusedVolume = 0.6f;
    static constexpr float kTapVolume = 0.5f;

private:
    std::shared_ptr<engine::AudioClip> bg_1;  // a second music clip, not played
    engine::Ref<engine::AudioSource> bg;      // music
    engine::Ref<engine::AudioSource> sfx;     // effects
    std::shared_ptr<engine::AudioClip> sfx_CollectMoney;
    std::shared_ptr<engine::AudioClip> sfx_BuildRide;
    std::shared_ptr<engine::AudioClip> sfx_Hire;
    std::shared_ptr<engine::AudioClip> sfx_Unlock;
    std::shared_ptr<engine::AudioClip> sfx_Upgrade;
    std::shared_ptr<engine::AudioClip> sfx_Refused;
    std::shared_ptr<engine::AudioClip> sfx_Tap;

    void Effect(const std::shared_ptr<engine::AudioClip>& clip, float volumeScale);

    StoredFlag isSound_{std::string(StoreKeys::kIsSound), FlagRule::NonZeroIsTrue, 1};
};
