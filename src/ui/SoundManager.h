#pragma once
// Background music and the two effects (coin, ride built), obeying the
// player's sound setting. The setting governs only these two sources.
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

    static constexpr float kCollectVolume = 0.25f;

private:
    std::shared_ptr<engine::AudioClip> bg_1;  // a second music clip, not played
    engine::Ref<engine::AudioSource> bg;      // music
    engine::Ref<engine::AudioSource> sfx;     // effects
    std::shared_ptr<engine::AudioClip> sfx_CollectMoney;
    std::shared_ptr<engine::AudioClip> sfx_BuildRide;

    StoredFlag isSound_{std::string(StoreKeys::kIsSound), FlagRule::NonZeroIsTrue, 1};
};
