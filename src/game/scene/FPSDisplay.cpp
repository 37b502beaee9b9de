/*
 * Update blends each unscaled frame time into deltaTime, and OnGUI turns that value into text and
 * a label sized from the current screen.
 */
#include "scene/FPSDisplay.h"

#include <cstdio>

#include "engine/render/Gui.h"
#include "engine/runtime/Screen.h"
#include "engine/runtime/World.h"

PARK_REGISTER_COMPONENT(FPSDisplay);

namespace {
// Share of each new frame time taken into the smoothed value.
constexpr float kSmoothing = 0.1f;
}  // namespace

void FPSDisplay::Update() {
    // A slow frame moves the value by a tenth of the difference: from 16.7 ms, one frame of 100 ms
    // gives about 25 ms, shown as 40 fps.
    deltaTime += (GetWorld().GetTime().unscaledDeltaTime - deltaTime) * kSmoothing;
}

void FPSDisplay::OnGUI() {
    const int w = engine::Screen::Width();
    const int h = engine::Screen::Height();
    style = FPSDisplayStyle{};
    style.width = w;
    // Multiplying before the integer division loses less: a height of 1080 gives 21, where
    // dividing first would give 20.
    style.height = h * 2 / 100;
    style.fontSize = h * 2 / 100;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f ms (%.0f fps)", static_cast<double>(deltaTime * 1000.0f),
                  static_cast<double>(1.0f / deltaTime));
    text_.assign(buffer);  // reuses the string's storage once it has grown
    engine::GuiStyle gui;
    gui.fontSize = static_cast<float>(style.fontSize);
    gui.textColor = style.textColor;
    gui.alignment = engine::TextAnchor::UpperLeft;
    engine::Gui::Label({static_cast<float>(style.x), static_cast<float>(style.y),
                        static_cast<float>(style.width), static_cast<float>(style.height)},
                       text_, gui);
}
