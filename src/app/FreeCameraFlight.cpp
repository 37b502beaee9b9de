/*
 * Flies the main camera once per update from the keys held down.
 */
#include "app/FreeCameraFlight.h"

#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/World.h"

using engine::Input;
using engine::Vector3;

void FreeCameraFlight::Update() {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return;
    auto axis = [](const char* plus, const char* minus) {
        return (Input::GetKey(plus) ? 1.0f : 0.0f) - (Input::GetKey(minus) ? 1.0f : 0.0f);
    };
    engine::Transform& t = cam->GetTransform();
    Vector3 move = t.Forward() * axis("w", "s") + t.Right() * axis("d", "a") + Vector3::Up() * axis("e", "q");
    // Opposite keys cancel out, and a vector of no length has no direction to normalize.
    if (move.SqrMagnitude() < 1e-6f) return;
    float fast = Input::GetKey("left shift") || Input::GetKey("right shift") ? 4.0f : 1.0f;
    // Normalizing keeps diagonals at straight speed: W and D together give 8 units a second, 32
    // with Shift.
    t.SetPosition(t.Position() + move.Normalized() * (speed * fast * GetWorld().GetTime().unscaledDeltaTime));
}
