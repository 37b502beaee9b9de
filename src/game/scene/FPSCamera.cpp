/*
 * Turns the main camera from the mouse axes: Start takes the reading that Update measures against,
 * and a static flag shared by all instances gates the turn.
 */
#include "scene/FPSCamera.h"

#include "engine/graphics/Camera.h"
#include "engine/input/Input.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"

using engine::Input;

PARK_REGISTER_COMPONENT(FPSCamera);

void FPSCamera::Start() {
    cursorLocked_ = true;
    oldMousePosition = {Input::GetAxis("Mouse X"), Input::GetAxis("Mouse Y")};
}

void FPSCamera::Update() {
    const float x = Input::GetAxis("Mouse X");
    const float y = Input::GetAxis("Mouse Y");
    if (cursorLocked_) {
        if (engine::Camera* cam = engine::Camera::Main()) {
            engine::Transform& t = cam->GetTransform();
            // Yaw uses the world's up axis and pitch the camera's own right axis, which adds no
            // roll; a difference of 0.2 turns 1 degree.
            t.Rotate(engine::Vector3::Up(), (x - oldMousePosition.x) * MOUSE_DELTA_FACTOR,
                     engine::Space::World);
            t.Rotate(engine::Vector3::Right(), -(y - oldMousePosition.y) * MOUSE_DELTA_FACTOR,
                     engine::Space::Self);
        }
    }
    if (Input::GetKeyUp("left alt")) cursorLocked_ = !cursorLocked_;
}
