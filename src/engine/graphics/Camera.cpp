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
    float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::kDeg2Rad);
    Vector3 local{ndcX * tanHalf * Aspect() * screen.z, ndcY * tanHalf * screen.z, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform& t = GetTransform();
    Vector3 local = t.Rotation().Inverse() * (world - t.Position());
    float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    float tanHalf = std::tan(fieldOfView * 0.5f * Mathf::kDeg2Rad);
    float z = local.z;
    float safeZ = std::fabs(z) < 1e-6f ? 1e-6f : z;
    float ndcX = local.x / (safeZ * tanHalf * Aspect());
    float ndcY = local.y / (safeZ * tanHalf);
    return {(ndcX + 1.0f) * 0.5f * w, (ndcY + 1.0f) * 0.5f * h, z};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    Vector3 p = ScreenToWorldPoint({screen.x, screen.y, 1.0f});
    Vector3 o = GetTransform().Position();
    return {o, (p - o).Normalized()};
}

void Camera::ViewMatrix(float m[16]) const {
    // Camera looks along +Z in its own space; the view matrix maps world to a
    // right-handed eye space looking down -Z, so flip Z.
    const Transform& t = GetTransform();
    Quaternion inv = t.Rotation().Inverse();
    Vector3 p = t.Position();
    Vector3 r = inv * Vector3::Right(), u = inv * Vector3::Up(), f = inv * Vector3::Forward();
    // Rows of the rotation are the inverse-rotated axes.
    Vector3 tp = inv * (-p);
    m[0] = r.x;
    m[4] = u.x;
    m[8] = f.x;
    m[12] = tp.x;
    m[1] = r.y;
    m[5] = u.y;
    m[9] = f.y;
    m[13] = tp.y;
    m[2] = -r.z;
    m[6] = -u.z;
    m[10] = -f.z;
    m[14] = -tp.z;
    m[3] = 0;
    m[7] = 0;
    m[11] = 0;
    m[15] = 1;
}

void Camera::ProjectionMatrix(float m[16]) const {
    float f = 1.0f / std::tan(fieldOfView * 0.5f * Mathf::kDeg2Rad);
    float n = nearClipPlane, fa = farClipPlane;
    for (int i = 0; i < 16; ++i) m[i] = 0;
    m[0] = f / Aspect();
    m[5] = f;
    m[10] = (fa + n) / (n - fa);
    m[11] = -1;
    m[14] = 2 * fa * n / (n - fa);
}

}  // namespace engine
