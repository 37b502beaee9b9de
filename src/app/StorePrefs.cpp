#include "app/StorePrefs.h"

#include "app/RunProbes.h"
#include "store/SettingsStore.h"

StorePrefs::StorePrefs(engine::SettingsStore& store, RunProbes* probes) : store_(store), probes_(probes) {}

int StorePrefs::GetInt(std::string_view key, int defaultValue) const {
    return store_.GetInt(key, defaultValue);
}

float StorePrefs::GetFloat(std::string_view key, float defaultValue) const {
    return store_.GetFloat(key, defaultValue);
}

bool StorePrefs::HasKey(std::string_view key) const {
    return store_.HasKey(key);
}

void StorePrefs::SetInt(std::string_view key, int value) {
    store_.SetInt(key, value);
}

void StorePrefs::SetFloat(std::string_view key, float value) {
    store_.SetFloat(key, value);
}

bool StorePrefs::Save() {
    if (holding_) {
        saveDue_ = true;
        return false;
    }
    return SaveNow();
}

bool StorePrefs::FlushHeld() {
    // The hold ends even when no save is due, so it must be started again for each frame.
    holding_ = false;
    if (!saveDue_) return true;
    saveDue_ = false;
    return SaveNow();
}

bool StorePrefs::SaveNow() {
    // A failed save is told by the store (one warning per cause) and by the
    // save notice while values wait unsaved; the game reads the answer.
    const engine::Status saved = store_.Save();
    if (probes_ != nullptr) probes_->AfterSave(saved);
    return saved.Ok();
}
