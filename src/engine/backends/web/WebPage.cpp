/*
 * Thin calls from the program to the browser page, with two stored callbacks for the way back. The
 * page enters through the exported C functions at the end, which pass its news to whichever
 * callback was registered last.
 */
#include "backends/web/WebPage.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

namespace engine::WebPage {
namespace {

// Null until WatchVisibility or WatchSaveState runs; page calls arriving earlier are dropped.
void (*visibilityChanged)(bool) = nullptr;
void (*saveStateChanged)(int) = nullptr;

// clang-format off
EM_JS(void, JsWatchVisibility, (), {
    document.addEventListener("visibilitychange",
                              function() { _park_page_visibility_changed(document.hidden ? 1 : 0); });
});
// A page without parkStore makes this a no-op.
EM_JS(void, JsSyncSaves, (double saves), {
    if (globalThis.parkStore) parkStore.sync(saves);
});
EM_JS(void, JsFirstFrameDrawn, (), {
    if (globalThis.parkPage) parkPage.firstFrame();
});
// clang-format on

}  // namespace

void StartFrameLoop(void (*frame)(void*), void* arg) {
    // Rate 0 selects requestAnimationFrame; false lets this call return normally, so arg must
    // outlive the caller's stack frame.
    emscripten_set_main_loop_arg(frame, arg, 0, false);
}

void StopFrameLoop() {
    emscripten_cancel_main_loop();
}

void Later(void (*task)(void*), void* arg) {
    emscripten_async_call(task, arg, 0);
}

double NowMs() {
    return emscripten_get_now();
}

bool Hidden() {
    EmscriptenVisibilityChangeEvent visibility{};
    // A failed query counts as visible.
    return emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden;
}

void WatchVisibility(void (*changed)(bool hidden)) {
    visibilityChanged = changed;
    JsWatchVisibility();
}

void SyncSaves(double saves) {
    JsSyncSaves(saves);
}

void FirstFrameDrawn() {
    JsFirstFrameDrawn();
}

void WatchSaveState(void (*changed)(int state)) {
    // Nothing is replayed: a state reported before this call is lost.
    saveStateChanged = changed;
}

}  // namespace engine::WebPage

// The page's visibilitychange listener calls in here.
extern "C" EMSCRIPTEN_KEEPALIVE void park_page_visibility_changed(int hidden) {
    if (engine::WebPage::visibilityChanged) engine::WebPage::visibilityChanged(hidden != 0);
}

// The page's saved-progress code calls in here (web/page/park-page.js).
extern "C" EMSCRIPTEN_KEEPALIVE void park_page_save_state(int state) {
    if (engine::WebPage::saveStateChanged) engine::WebPage::saveStateChanged(state);
}
