#pragma once
// The one line the player sees about the saved game, in the scene's
// "/Hud/SaveNotice" panel (its "Text" child holds the line): for a while
// after the start, that the saved game was damaged and is kept aside while a
// new one begins; for as long as it lasts, that progress is not being saved,
// and why. The store tells what it met, on the desktop and in the browser
// alike; in the browser the page adds what becomes of its copies in
// IndexedDB. A scene without the panel shows nothing (the log still says it
// all).
#include "engine/runtime/Object.h"

namespace engine {
class GameObject;
class SettingsStore;
class TextGraphic;
class World;
}  // namespace engine

class SaveNotice {
public:
    // What the browser page says of the saved game; the numbers are the
    // page's (web/page/park-page.js, saveState).
    enum class PageState : int {
        Saving = 0,            // copies land (or nothing to say)
        DamagedKeptAside = 1,  // a stored record could not be read and is kept aside
        StorageBlocked = 2,    // the browser keeps no data for the site
        Unreadable = 3,        // what is stored could not be read: left alone, nothing saved
        StorageFull = 4,       // copies fail: no room
        StorageCleared = 5,    // the site's data was cleared while playing
        CopiesFailing = 6,     // copies fail again and again
    };
    static constexpr int kLastPageState = 6;
    // How long the damaged-and-kept-aside line stays, seconds of real time.
    static constexpr double kDamagedSeconds = 20.0;

    // Finds the panel in `world` (once, after the scene is built).
    void Bind(engine::World& world);
    // The page's state, reported when it changes; `now` in seconds of real time.
    void SetPageState(PageState state, double now);
    // After each frame: `savingWanted` is false when the game was asked to
    // keep its progress in memory only (then the store's state is no news).
    void Update(const engine::SettingsStore& store, bool savingWanted, double now);
    // The line on show; nullptr when the panel is hidden.
    const char* Shown() const { return shown_; }

private:
    const char* Choose(const engine::SettingsStore& store, bool savingWanted, double now);

    engine::Ref<engine::GameObject> panel_;
    engine::Ref<engine::TextGraphic> text_;
    PageState page_ = PageState::Saving;
    // When the damaged line was first due; negative while it never was.
    double damagedSince_ = -1.0;
    const char* shown_ = nullptr;
};
