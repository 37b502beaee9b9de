#pragma once
// What a program in a browser page asks of the page (web build only): the
// frame loop on the page's animation frame, the page's clock and
// visibility, and the page's hooks for saved progress and the loading
// screen (web/page/park-page.js).
namespace engine::WebPage {

// Calls frame(arg) on every animation frame from now on.
void StartFrameLoop(void (*frame)(void*), void* arg);
void StopFrameLoop();
// Calls task(arg) once, in a task of its own after the current one: long
// start-up work split this way lets the page draw and take input between.
void Later(void (*task)(void*), void* arg);
// Milliseconds on the page's steady clock.
double NowMs();
// Whether the page is hidden (another tab, the phone's home screen).
bool Hidden();
// Calls changed(hidden) as soon as the page is hidden or shown again (the
// animation frame itself stops while it is hidden).
void WatchVisibility(void (*changed)(bool hidden));
// Asks the page to copy the saves up to number `saves` to its lasting
// storage.
void SyncSaves(double saves);
// Calls changed(state) with what the page says of its copies of the saved
// game (its own numbers), from the first frame on and whenever it changes.
void WatchSaveState(void (*changed)(int state));
// Tells the page the first frame is drawn (it takes the loading screen away).
void FirstFrameDrawn();

}  // namespace engine::WebPage
