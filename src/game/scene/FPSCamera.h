#pragma once
// Free-look for a desktop build: while the cursor is locked, mouse movement
// turns the main camera (5 degrees per axis unit); releasing left Alt locks
// or frees the cursor.
#include "engine/runtime/Component.h"
#include "engine/runtime/Math.h"

class FPSCamera : public engine::Behaviour {
    PARK_COMPONENT(FPSCamera, engine::Behaviour)

public:
    // Whether the cursor is locked to the window (the window applies it).
    static bool CursorLocked() { return cursorLocked_; }
    static void SetCursorLocked(bool locked) { cursorLocked_ = locked; }

    void Start() override;
    void Update() override;

private:
    static constexpr float MOUSE_DELTA_FACTOR = 5.0f;  // degrees per unit of mouse axis
    engine::Vector2 oldMousePosition;
    static inline bool cursorLocked_ = false;
};
