/*
 * Holds the shared screen size, 540 by 960 until SetSize changes it.
 */
#include "engine/runtime/Screen.h"

namespace engine {
namespace {
int gWidth = 540;
int gHeight = 960;
}  // namespace
int Screen::Width() {
    return gWidth;
}
int Screen::Height() {
    return gHeight;
}
void Screen::SetSize(int width, int height) {
    // Zero or negative becomes 1.
    gWidth = width > 0 ? width : 1;
    gHeight = height > 0 ? height : 1;
}
}  // namespace engine
