#pragma once
// The settings store as the game's Prefs see it.
//
// While a frame runs, the game's saves are held and written together when
// the frame ends. A purchase or a hire writes several keys, each followed by
// a save (the payment, the ride's flag, then the level or the manager
// count); held saves put them in one transaction, so a crash or a full disk
// can never leave half of one on disk (a ride stored as built with the level
// not raised). Nothing the player sees is drawn before the frame's save.
#include "engine/runtime/Prefs.h"

namespace engine {
class SettingsStore;
}
class RunProbes;

class StorePrefs final : public engine::KeyValueStore {
public:
    // `probes` (may be null) hears of every save made.
    StorePrefs(engine::SettingsStore& store, RunProbes* probes);

    int GetInt(std::string_view key, int defaultValue) const override;
    float GetFloat(std::string_view key, float defaultValue) const override;
    bool HasKey(std::string_view key) const override;
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    // Saves at once, or while held notes that a save is due and returns
    // false: nothing of it is durable until FlushHeld().
    bool Save() override;

    // Holds saves until FlushHeld().
    void HoldSaves() { holding_ = true; }
    // Ends the hold and makes the saves asked for since it began, as one
    // transaction. True when they are durable (or none was asked for).
    bool FlushHeld();

private:
    bool SaveNow();

    engine::SettingsStore& store_;
    RunProbes* probes_;
    bool holding_ = false;
    bool saveDue_ = false;
};
