// The size a shown window opens at, the same sum on every platform.
#include <algorithm>

#include "window/Window.h"

namespace engine {

void Window::FitPortrait(int usableWidth, int usableHeight, int titleBar, int& width, int& height) {
    const int h = std::max(160, usableHeight - titleBar);
    const int w = std::max(90, usableWidth);
    // 9:16, as tall as the area allows, narrower only when the area is.
    height = std::min(h, w * 16 / 9);
    width = height * 9 / 16;
}

}  // namespace engine
