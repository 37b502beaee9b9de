#include <gtest/gtest.h>

#include "engine/runtime/Math.h"

using namespace engine;

TEST(Math, EulerRoundTripsThroughQuaternion) {
    const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 120}, {45, 0, 0}};
    for (Vector3 e : cases) {
        Vector3 r = Quaternion::Euler(e).EulerAngles();
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(e), Quaternion::Euler(r)), 0.0f, 0.05f);
        EXPECT_GE(r.x, 0.0f);
        EXPECT_LT(r.x, 360.0f);
    }
    Vector3 r = Quaternion::Euler(10, 20, 30).EulerAngles();
    EXPECT_NEAR(r.x, 10, 1e-3);
    EXPECT_NEAR(r.y, 20, 1e-3);
    EXPECT_NEAR(r.z, 30, 1e-3);
}

TEST(Math, YawTurnsForwardToRight) {
    Vector3 v = Quaternion::Euler(0, 90, 0) * Vector3::Forward();
    EXPECT_NEAR(v.x, 1, 1e-5);
    EXPECT_NEAR(v.z, 0, 1e-5);
    Quaternion q = Quaternion::LookRotation({1, 0, 0});
    EXPECT_NEAR(q.EulerAngles().y, 90, 1e-3);
}
