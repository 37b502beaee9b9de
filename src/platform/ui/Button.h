#pragma once
// A clickable widget. Its click handlers name a behaviour and one of its
// registered operations (such as "BtnSettings"), set in scene data.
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
// The topmost interactable button under a screen point (pixels, bottom-left
// origin) on live screen-space canvases, or null. `scratch` holds the
// buttons looked through, kept by a caller that tests every press.
Button* HitTestButton(World& world, Vector2 screenPoint, std::vector<Button*>& scratch);
inline Button* HitTestButton(World& world, Vector2 screenPoint) {
    std::vector<Button*> scratch;
    return HitTestButton(world, screenPoint, scratch);
}
// Invokes a registered operation "/Path:Component.Method" or "/Path:Method";
// returns false (and logs) when it resolves to nothing.
bool InvokeNamedOperation(World& world, std::string_view binding);

}  // namespace engine
