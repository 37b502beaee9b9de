/*
 * Gates one music source and one effects source behind a single stored sound flag. Awake takes the
 * music source over, Start plays it when the flag is on, and SoundOff and SoundON change flag and
 * music together. The named effects all pass through Effect, which reads the flag on each call, so
 * a new setting holds from the next effect on.
 */
#include "ui/SoundManager.h"

#include "engine/audio/AudioSource.h"

PARK_REGISTER_COMPONENT(SoundManager);
PARK_INSTALL_ZONE_TARGET(SoundZoneTarget, SoundManager);

void SoundManager::RegisterFields(engine::TypeBuilder<SoundManager>& t) {
    PARK_FIELD(t, bg_1);
    PARK_FIELD(t, bg);
    PARK_FIELD(t, sfx);
    PARK_FIELD(t, sfx_CollectMoney);
    PARK_FIELD(t, sfx_BuildRide);
    PARK_FIELD(t, sfx_Hire);
    PARK_FIELD(t, sfx_Unlock);
    PARK_FIELD(t, sfx_Upgrade);
    PARK_FIELD(t, sfx_Refused);
    PARK_FIELD(t, sfx_Tap);
    PARK_METHOD(t, Tap);
}

void SoundManager::Awake() {
    MonoSingleton<SoundManager>::Awake();
    if (!bg) return;
    // The scene may have set the music to play as it appears; only the sound
    // setting decides, whichever of the two the scene creates first.
    bg->playOnAwake = false;
    // Needed when the source appeared first: it may already be playing, and clearing playOnAwake
    // comes too late for that.
    if (!IsSound()) bg->Stop();
}

void SoundManager::Start() {
    if (IsSound() && bg) bg->Play();
}

void SoundManager::SoundOff() {
    SetIsSound(false);
    if (bg) bg->Stop();
}

void SoundManager::SoundON() {
    SetIsSound(true);
    if (bg) bg->Play();
}

void SoundManager::Effect(const std::shared_ptr<engine::AudioClip>& clip, float volumeScale) {
    if (IsSound() && sfx) sfx->PlayOneShot(clip, volumeScale);
}

void SoundManager::Collect() {
    Effect(sfx_CollectMoney, kCollectVolume);
}

void SoundManager::BuildRide() {
    Effect(sfx_BuildRide, 1.0f);
}

void SoundManager::Hire() {
    Effect(sfx_Hire, kHireVolume);
}

void SoundManager::Unlock() {
    Effect(sfx_Unlock, kUnlockVolume);
}

void SoundManager::Upgrade() {
    Effect(sfx_Upgrade, kUpgradeVolume);
}

void SoundManager::Refused() {
    Effect(sfx_Refused, kRefusedVolume);
}

void SoundManager::Tap() {
    Effect(sfx_Tap, kTapVolume);
}
