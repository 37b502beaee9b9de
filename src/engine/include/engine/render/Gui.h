#pragma once
// The immediate-mode overlay: behaviours call these from OnGUI every frame
// (the frame-time readout and the like), and the scene renderer draws what
// was asked for in that frame. Headless runs keep the same calls, so tests
// can read what the overlay would show.
//
// Overlay rectangles count in screen pixels from the top-left corner, y
// downwards, as immediate-mode interfaces do.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/TextAnchor.h"
#include "engine/runtime/Math.h"

namespace engine {

struct GuiRect {
    float x = 0, y = 0, width = 0, height = 0;  // top-left corner, pixels
};

struct GuiStyle {
    float fontSize = 14.0f;  // pixels
    Color textColor = Color::White();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
};

struct GuiLabel {
    GuiRect rect;
    GuiStyle style;
    uint32_t textOffset = 0, textLength = 0;  // a range of Gui::TextChars()
};

class Gui {
public:
    static void Label(const GuiRect& rect, std::string_view text, const GuiStyle& style = {});
    // What was asked for during the current frame of the current world.
    static const std::vector<GuiLabel>& Labels();
    static std::string_view TextOf(const GuiLabel& label);
    static void Clear();
};

}  // namespace engine
