/*
 * Fills column-major 4x4 matrices, where row r of column c sits at index c * 4 + r. FrameRenderer
 * chains them as Multiply(projection, view), so the right-hand matrix acts on a point first.
 */
#include "render/DrawList.h"

#include <cmath>

namespace engine::Matrix4 {

void TRS(Vector3 p, Quaternion q, Vector3 s, float m[16]) {
    Vector3 x = q * Vector3{s.x, 0, 0}, y = q * Vector3{0, s.y, 0}, z = q * Vector3{0, 0, s.z};
    m[0] = x.x, m[1] = x.y, m[2] = x.z, m[3] = 0;
    m[4] = y.x, m[5] = y.y, m[6] = y.z, m[7] = 0;
    m[8] = z.x, m[9] = z.y, m[10] = z.z, m[11] = 0;
    m[12] = p.x, m[13] = p.y, m[14] = p.z, m[15] = 1;
}

void Multiply(const float a[16], const float b[16], float out[16]) {
    // Built in a local copy, so out may be the same array as a or b.
    float r[16];
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float v = 0;
            for (int k = 0; k < 4; ++k) v += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = v;
        }
    for (int i = 0; i < 16; ++i) out[i] = r[i];
}

void View(Vector3 p, Quaternion q, float m[16]) {
    Quaternion inv = q.Inverse();
    Vector3 r = inv * Vector3::Right(), u = inv * Vector3::Up(), f = inv * Vector3::Forward();
    Vector3 t = inv * (-p);
    // Column j is world axis j seen from the camera; eye z is negated because
    // the world is left-handed and GL eye space right-handed.
    m[0] = r.x, m[4] = u.x, m[8] = f.x, m[12] = t.x;
    m[1] = r.y, m[5] = u.y, m[9] = f.y, m[13] = t.y;
    m[2] = -r.z, m[6] = -u.z, m[10] = -f.z, m[14] = -t.z;
    m[3] = 0, m[7] = 0, m[11] = 0, m[15] = 1;
}

void Perspective(float fov, float aspect, float n, float f, float m[16]) {
    float t = 1.0f / Mathf::Tan(fov * 0.5f * Mathf::kDeg2Rad);
    for (int i = 0; i < 16; ++i) m[i] = 0;
    m[0] = t / aspect;
    m[5] = t;
    // Puts eye depth -n at -1 and -f at +1 after the divide by w. With n = 1 and f = 3, m[10] = -2
    // and m[14] = -3: depth -1 gives -1 / 1, depth -3 gives 3 / 3. Needs n and f to differ and
    // aspect not to be 0.
    m[10] = (f + n) / (n - f);
    m[11] = -1;
    m[14] = 2 * f * n / (n - f);
}

}  // namespace engine::Matrix4
