/*
 * Picks at most one line about the state of saving and shows it in a panel of the scene. Bind
 * finds and hides the panel, SetPageState records what the page reports, and Update has Choose
 * weigh that report, which comes first, against the store's own state. The panel is touched only
 * when the chosen line changes.
 */
#include "app/SaveNotice.h"

#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Text.h"
#include "store/SettingsStore.h"

namespace {

// The lines, in the player's words. Whatever stops saving comes before the
// news that the saved game was damaged (which no longer matters much then).
constexpr const char* kDamaged = "Your saved game was damaged. It is kept aside, and a new game has begun.";
constexpr const char* kBlocked =
    "This browser keeps no data for this site: you can play, but nothing is saved.";
constexpr const char* kUnreadable =
    "Your saved game could not be read. It is left as it is, and this game is not saved.";
constexpr const char* kFull = "The browser's storage is full: your progress is not being saved.";
constexpr const char* kCleared = "This site's stored data was cleared: your progress is no longer saved.";
constexpr const char* kCopiesFailing =
    "Your progress cannot be saved in the browser right now; it keeps trying.";
constexpr const char* kNotSaving =
    "Your progress is not being saved this time: the saved game cannot be written.";
constexpr const char* kSavesFailing = "Your progress is not being saved right now; the game keeps trying.";

}  // namespace

void SaveNotice::Bind(engine::World& world) {
    engine::GameObject* panel = world.FindByPath("/Hud/SaveNotice");
    panel_ = panel;
    text_ = panel ? panel->GetComponentInChildren<engine::TextGraphic>(true) : nullptr;
    // Matches the panel hidden below, so the next Update shows a line that is still due instead of
    // taking it as already on show.
    shown_ = nullptr;
    if (panel) panel->SetActive(false);
}

void SaveNotice::SetPageState(PageState state, double now) {
    // Damage only starts the clock and leaves page_ alone, so a lasting reason for not saving
    // keeps its place. A repeated report does not restart the clock.
    if (state == PageState::DamagedKeptAside) {
        if (damagedSince_ < 0.0) damagedSince_ = now;
        return;
    }
    page_ = state;
}

const char* SaveNotice::Choose(const engine::SettingsStore& store, bool savingWanted, double now) {
    switch (page_) {
        case PageState::StorageBlocked:
            return kBlocked;
        case PageState::Unreadable:
            return kUnreadable;
        case PageState::StorageCleared:
            return kCleared;
        case PageState::StorageFull:
            return kFull;
        case PageState::CopiesFailing:
            return kCopiesFailing;
        case PageState::Saving:
        case PageState::DamagedKeptAside:
            break;
    }
    if (savingWanted && !store.IsPersistent()) return kNotSaving;
    if (store.IsPersistent() && store.HasUnsavedValues()) return kSavesFailing;
    // Reached only when no line above applies, so damage known from the store alone gets its full
    // time afterwards. With damagedSince_ at 5, the line is due until just before 25.
    if (!store.MovedAsideTo().empty() && damagedSince_ < 0.0) damagedSince_ = now;
    if (damagedSince_ >= 0.0 && now - damagedSince_ < kDamagedSeconds) return kDamaged;
    return nullptr;
}

void SaveNotice::Update(const engine::SettingsStore& store, bool savingWanted, double now) {
    const char* line = Choose(store, savingWanted, now);
    // Comparing pointers is enough: Choose returns one of the constants above or null.
    if (line == shown_) return;
    shown_ = line;
    engine::GameObject* panel = panel_.Get();
    if (!panel) return;
    if (engine::TextGraphic* text = text_.Get(); text && line) text->SetText(line);
    panel->SetActive(line != nullptr);
}
