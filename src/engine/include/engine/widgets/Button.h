#pragma once
// A clickable widget. Its click handlers name a behaviour and one of its
// registered operations (such as "BtnSettings"), set in scene data.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

namespace engine {

class Button final : public Behaviour {
    PARK_COMPONENT(Button, Behaviour)

public:
    Button() { ++generation_; }
    ~Button() override { ++generation_; }
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;
    // Changes whenever a button is made or destroyed, in any world.
    static uint64_t Generation() { return generation_; }

    bool interactable = true;
    std::vector<std::string> onClick;  // "/Path/To/Object:Component.Method"
    static void RegisterFields(TypeBuilder<Button>& t);

    // Calls every handler; returns false when one named nothing.
    bool Click();
    int clickCount = 0;

private:
    static inline uint64_t generation_ = 0;
};

class World;
class Canvas;
class GameObject;
// The scene's buttons, active or not, in scene order, and its canvases:
// found again only when a button or a canvas was made or destroyed since the
// last look (scene order never changes otherwise), so a caller that tests
// every press keeps one.
class ButtonList {
public:
    const std::vector<Button*>& Of(World& world);
    const std::vector<Canvas*>& Canvases(World& world);

private:
    std::vector<Button*> buttons_;
    std::vector<Canvas*> canvases_;
    const World* world_ = nullptr;
    const World* canvasWorld_ = nullptr;
    uint64_t generation_ = 0;
    uint64_t canvasGeneration_ = 0;
};
// What a press at a screen point (pixels, bottom-left origin) lands on: the
// topmost widget under it on the live screen-space canvases that takes
// presses (a live button, or a live graphic whose raycastTarget is set), in
// drawing order (canvases by sorting order, then each canvas's widgets in
// hierarchy order). `widget` is null when the press lands on no widget;
// `button` is the interactable button it belongs to (the widget itself, or
// the nearest button it lies on), or null when what lies on top is no
// button: a panel shown on top takes the press meant for what is under it.
struct InterfaceHit {
    GameObject* widget = nullptr;
    Button* button = nullptr;
};
InterfaceHit HitTestInterface(World& world, Vector2 screenPoint, ButtonList& kept);
// The button a press at a screen point goes to (HitTestInterface's), or null.
Button* HitTestButton(World& world, Vector2 screenPoint, ButtonList& buttons);
inline Button* HitTestButton(World& world, Vector2 screenPoint) {
    ButtonList buttons;
    return HitTestButton(world, screenPoint, buttons);
}
// Invokes a registered operation "/Path:Component.Method" or "/Path:Method";
// returns false (and logs) when it resolves to nothing.
bool InvokeNamedOperation(World& world, std::string_view binding);

}  // namespace engine
