/*
 * Finds the current world's main camera and converts points between screen and world. Enabled
 * cameras of all worlds share one list, which the lookup filters by world. Both conversions use
 * the vertical field of view, the screen size and the transform's position and rotation, with z as
 * the distance along the camera's forward axis in world units.
 */
#include "engine/graphics/Camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/runtime/Screen.h"
#include "engine/runtime/World.h"

namespace engine {

PARK_REGISTER_COMPONENT(Camera);
PARK_REGISTER_COMPONENT(Light);

void Camera::RegisterFields(TypeBuilder<Camera>& t) {
    PARK_FIELD(t, fieldOfView).Range(1.0, 179.0);
    PARK_FIELD(t, nearClipPlane).Range(0.001, 1e6);
    PARK_FIELD(t, farClipPlane).Range(0.01, 1e7);
    PARK_FIELD(t, backgroundColor);
}

void Light::RegisterFields(TypeBuilder<Light>& t) {
    PARK_FIELD(t, color);
    PARK_FIELD(t, intensity).Range(0.0, 100.0);
    PARK_FIELD(t, ambient);
}

namespace {
// Live cameras in the order they were enabled (no search per frame).
std::vector<Camera*>& LiveCameras() {
    static std::vector<Camera*> live;
    return live;
}
}  // namespace

void Camera::OnEnable() {
    LiveCameras().push_back(this);
}

void Camera::OnDisable() {
    auto& live = LiveCameras();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

// The first enabled camera tagged MainCamera wins, else the first enabled one; null without a
// current world or a camera in it.
Camera* Camera::Main() {
    World* w = World::Current();
    if (!w) return nullptr;
    Camera* first = nullptr;
    for (Camera* c : LiveCameras()) {
        if (&c->GetWorld() != w) continue;
        if (c->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

float Camera::Aspect() const {
    return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    float ndcX = screen.x / w * 2.0f - 1.0f;
    float ndcY = screen.y / h * 2.0f - 1.0f;
    float tanHalf = Mathf::Tan(fieldOfView * 0.5f * Mathf::kDeg2Rad);
    // At depth z the view reaches tanHalf * z up and down, and Aspect() times that sideways. On a
    // 1920x1080 screen with a 90 degree field, x = 1440 at z = 10 gives ndcX 0.5 and a local x of
    // about 8.9.
    Vector3 local{ndcX * tanHalf * Aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform& t = GetTransform();
    Vector3 local = t.Rotation().Inverse() * (world - t.Position());
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    float tanHalf = Mathf::Tan(fieldOfView * 0.5f * Mathf::kDeg2Rad);
    float z = local.z;
    // Avoids dividing by zero in the camera's plane. The true z is still returned: negative means
    // behind the camera, where x and y come out mirrored.
    float safeZ = std::fabs(z) < 1e-6f ? 1e-6f : z;
    float ndcX = local.x / (safeZ * tanHalf * Aspect());
    float ndcY = local.y / (safeZ * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * w, (ndcY + 1.0f) * 0.5f * h, z};
}

}  // namespace engine
