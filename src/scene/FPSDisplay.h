#pragma once
// Frame-time overlay: smooths the real frame time and, at each overlay
// pass, lays out a label such as "16.7 ms (60 fps)" in the top-left corner.
// The label is kept as state; the window's overlay pass draws it.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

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
