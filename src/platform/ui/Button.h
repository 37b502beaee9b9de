#pragma once
// A clickable widget. Its click handlers name a behaviour and one of its
// registered operations (such as "BtnSettings"), set in scene data.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class Button final : public Behaviour {
    PARK_COMPONENT(Button, Behaviour)

public:
    bool interactable = true;
    std::vector<std::string> onClick;  // "/Path/To/Object:Component.Method"
    static void RegisterFields(TypeBuilder<Button>& t);

    // Calls every handler; returns false when one named nothing.
    bool Click();
    int clickCount = 0;
};

class World;
// The scene's buttons, active or not, in scene order: found again only when
// objects or components came or went since the last look (the world's
// structure stamp), so a caller that tests every press keeps one.
class ButtonList {
public:
    const std::vector<Button*>& Of(World& world);

private:
    std::vector<Button*> buttons_;
    uint64_t stamp_ = 0;  // no world has this stamp
};
// The topmost interactable button under a screen point (pixels, bottom-left
// origin) on live screen-space canvases, or null.
Button* HitTestButton(World& world, Vector2 screenPoint, ButtonList& buttons);
inline Button* HitTestButton(World& world, Vector2 screenPoint) {
    ButtonList buttons;
    return HitTestButton(world, screenPoint, buttons);
}
// Invokes a registered operation "/Path:Component.Method" or "/Path:Method";
// returns false (and logs) when it resolves to nothing.
bool InvokeNamedOperation(World& world, std::string_view binding);

}  // namespace engine
