#pragma once
// Frame-time overlay: smooths the real frame time and, at each overlay
// pass, puts a label such as "16.7 ms (60 fps)" in the top-left corner of
// the overlay (Gui::Label), which the window draws over the frame. The text
// and its style are also kept as state, so headless runs can read them.
#include <string>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

struct FPSDisplayStyle {
    // Label rectangle in screen pixels, origin top left.
    int x = 0, y = 0, width = 0, height = 0;
    int fontSize = 0;
    engine::Color textColor{0.0f, 0.0f, 0.5f, 1.0f};
    bool anchorUpperLeft = true;
};

class FPSDisplay : public engine::Behaviour {
    PARK_COMPONENT(FPSDisplay, engine::Behaviour)

public:
    float SmoothedFrameTime() const { return deltaTime; }
    const std::string& Text() const { return text_; }
    const FPSDisplayStyle& Style() const { return style; }

    void Update() override;
    void OnGUI() override;

private:
    float deltaTime = 0.0f;  // seconds, smoothed
    FPSDisplayStyle style;
    std::string text_;
};
