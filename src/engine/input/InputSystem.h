#pragma once
// The input phase of the frame: asks the source for this frame's input,
// publishes it as the Input snapshot, clicks the interface button the
// primary pointer was pressed and released on, then updates the on-screen
// joysticks so that physics steps of the same frame read fresh stick values.
#include <memory>
#include <vector>

#include "engine/runtime/Object.h"
#include "engine/runtime/World.h"
#include "engine/widgets/Button.h"
#include "input/InputSource.h"

namespace engine {

class Joystick;

class InputSystem final : public WorldSystem {
public:
    // Runs first in the input phase; recorders come after it.
    static constexpr int kOrder = -1000;

    InputSystem();
    ~InputSystem() override;

    // The system of the world, created on first use.
    static InputSystem& Of(World& world) { return world.GetOrAddSystem<InputSystem>(); }

    // Replaces the source; null means no input at all.
    void SetSource(std::unique_ptr<InputSource> source);
    template <class T, class... Args>
    T& UseSource(Args&&... args) {
        auto s = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *s;
        SetSource(std::move(s));
        return ref;
    }
    InputSource* Source() const { return source_.get(); }

    void OnInput(World& world) override;
    int Order() const override { return kOrder; }

    // Live joysticks (they register themselves while enabled).
    void AddJoystick(Joystick& joystick);
    void RemoveJoystick(Joystick& joystick);
    const std::vector<Joystick*>& Joysticks() const { return joysticks_; }
    // HitTestInterface through the same kept lists.
    InterfaceHit InterfaceAt(World& world, Vector2 screenPoint) {
        return HitTestInterface(world, screenPoint, buttons_);
    }

private:
    void DispatchButtons(World& world);
    std::unique_ptr<InputSource> source_;
    // The button under the pointer when it went down: a release on the same
    // button clicks it.
    Ref<Button> pressedButton_;
    ButtonList buttons_;  // what the presses' hit tests look through
    InputFrame frame_;
    std::vector<Joystick*> joysticks_;
};

}  // namespace engine
