/*
 * Holds the engine's float math to fixed references: rotations against known angles, elementary
 * functions against the C library's double results. The elementary functions are tested three
 * ways. A sweep over ranges allows one ulp of error, a list of special arguments demands exact
 * results, and a table of bit patterns demands one particular rounding. UlpsApart and Bits serve
 * the last three tests by looking at a float's representation instead of its value. No state is
 * shared, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/runtime/Math.h"

using namespace engine;

TEST(Math, EulerRoundTripsThroughQuaternion) {
    // Yaw 270 and pitch 350 lie past the half turn, where a read-back in -180 to 180 would come
    // out negative and fail the range tests below.
    const Vector3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 5, 120}, {45, 0, 0}};
    for (Vector3 e : cases) {
        Vector3 r = Quaternion::Euler(e).EulerAngles();
        // Compares the two rotations, not the two triples, because different Euler triples can
        // describe the same rotation.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(e), Quaternion::Euler(r)), 0.0f, 0.05f);
        EXPECT_GE(r.x, 0.0f);
        EXPECT_LT(r.x, 360.0f);
    }
    // For these moderate angles the very same triple must come back, not just an equivalent one.
    Vector3 r = Quaternion::Euler(10, 20, 30).EulerAngles();
    EXPECT_NEAR(r.x, 10, 1e-3);
    EXPECT_NEAR(r.y, 20, 1e-3);
    EXPECT_NEAR(r.z, 30, 1e-3);
}

TEST(Math, YawTurnsForwardToRight) {
    // A quarter turn about y takes +z to +x, which fixes the sign of yaw. LookRotation must agree
    // with it: looking along +x reads back as yaw 90.
    Vector3 v = Quaternion::Euler(0, 90, 0) * Vector3::Forward();
    EXPECT_NEAR(v.x, 1, 1e-5);
    EXPECT_NEAR(v.z, 0, 1e-5);
    Quaternion q = Quaternion::LookRotation({1, 0, 0});
    EXPECT_NEAR(q.EulerAngles().y, 90, 1e-3);
}

namespace {
// Distance in float ulps between two finite floats of the same sign.
int64_t UlpsApart(float a, float b) {
    int32_t ia = 0, ib = 0;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    // Neighbouring floats of one sign have neighbouring bit patterns, so 0x3f800000 and 0x3f800001
    // are 1 apart. Widening comes before the subtraction because the difference of two 32-bit
    // patterns of opposite sign can overflow 32 bits.
    return std::llabs(static_cast<int64_t>(ia) - static_cast<int64_t>(ib));
}

// Lets a test tell 0.0f from -0.0f, which compare equal as floats but differ in the sign bit.
uint32_t Bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof f);
    return u;
}
}  // namespace

// Every float form stays within one ulp of the C library's double result
// rounded to float, over the ranges the game feeds them.
TEST(Math, ElementaryFunctionsStayWithinAnUlp) {
    struct Case {
        const char* name;
        float lo, hi;
        // The table's lambdas capture nothing, so they convert to plain function pointers.
        float (*ours)(float);
        double (*reference)(double);
    };
    // The ranges avoid poles and overflow: Tan stops at 1.5, short of pi/2, and Exp at 80, where
    // e^80 is about 5.5e34 and still fits a float. Ulp distances would mean little at infinity.
    const Case cases[] = {
        {"Sin", -800.0f, 800.0f, [](float x) { return Mathf::Sin(x); }, [](double x) { return std::sin(x); }},
        {"Cos", -800.0f, 800.0f, [](float x) { return Mathf::Cos(x); }, [](double x) { return std::cos(x); }},
        {"Tan", -1.5f, 1.5f, [](float x) { return Mathf::Tan(x); }, [](double x) { return std::tan(x); }},
        {"Asin", -1.0f, 1.0f, [](float x) { return Mathf::Asin(x); }, [](double x) { return std::asin(x); }},
        {"Acos", -1.0f, 1.0f, [](float x) { return Mathf::Acos(x); }, [](double x) { return std::acos(x); }},
        {"Atan", -50.0f, 50.0f, [](float x) { return Mathf::Atan(x); },
         [](double x) { return std::atan(x); }},
        {"Exp", -80.0f, 80.0f, [](float x) { return Mathf::Exp(x); }, [](double x) { return std::exp(x); }},
        {"Exp2", -120.0f, 120.0f, [](float x) { return Mathf::Exp2(x); },
         [](double x) { return std::exp2(x); }},
        {"Log2", 1e-6f, 1e6f, [](float x) { return Mathf::Log2(x); }, [](double x) { return std::log2(x); }},
        {"Cbrt", -1e4f, 1e4f, [](float x) { return Mathf::Cbrt(x); }, [](double x) { return std::cbrt(x); }},
    };
    constexpr int kSteps = 20011;
    for (const Case& c : cases) {
        int64_t worst = 0;
        float worstAt = 0.0f;
        // The upper bound is inclusive so that both ends are sampled, such as exactly -1 and 1 for
        // Asin and Acos.
        for (int i = 0; i <= kSteps; ++i) {
            const float x = c.lo + (c.hi - c.lo) * static_cast<float>(i) / kSteps;
            // The float argument widens to double without loss, so the reference answers for the
            // same x and is rounded once.
            const float want = static_cast<float>(c.reference(x));
            const float got = c.ours(x);
            // Equality is tested first because 0.0f and -0.0f are equal yet 2^31 patterns apart. A
            // NaN from our side fails the equality and gives a huge distance, so it is caught as
            // well.
            const int64_t apart = want == got ? 0 : UlpsApart(want, got);
            if (apart > worst) worst = apart, worstAt = x;
        }
        EXPECT_LE(worst, 1) << c.name << " at " << worstAt;
    }
    // Walks a circle of radius 7 from -3.2 to 3.2 radians, slightly more than a full turn, so all
    // four quadrants and the jump at the negative x axis are covered.
    for (int i = 0; i <= 2000; ++i) {
        const float a = -3.2f + 6.4f * static_cast<float>(i) / 2000.0f;
        const float y = std::sin(a) * 7.0f, x = std::cos(a) * 7.0f;
        EXPECT_LE(UlpsApart(Mathf::Atan2(y, x), static_cast<float>(std::atan2(double{y}, double{x}))), 1)
            << y << "," << x;
        // Hypot gets no ulp of slack: it must equal the rounded double result.
        EXPECT_EQ(Mathf::Hypot(x, y), static_cast<float>(std::hypot(double{x}, double{y})));
    }
    // The tolerances demand double precision: near 1.498 a result rounded to float could be off by
    // up to about 6e-8.
    EXPECT_NEAR(Mathf::Pow(2.0, 7.0 / 12.0), std::pow(2.0, 7.0 / 12.0), 1e-15);
    EXPECT_NEAR(Mathf::Pow(0.3, -2.5), std::pow(0.3, -2.5), 1e-13);
}

TEST(Math, ElementaryFunctionsKeepTheirExactValues) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Bits(Mathf::Sin(0.0f)), Bits(0.0f));
    EXPECT_EQ(Bits(Mathf::Sin(-0.0f)), Bits(-0.0f));
    EXPECT_EQ(Mathf::Cos(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Acos(1.0f), 0.0f);
    EXPECT_EQ(Mathf::Acos(-1.0f), Mathf::kPi);
    EXPECT_EQ(Mathf::Asin(1.0f), Mathf::kPi / 2.0f);
    EXPECT_EQ(Mathf::Exp(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Exp(-inf), 0.0f);
    // e^200 is about 7e86, past the float maximum of about 3.4e38, so the result must overflow to
    // infinity.
    EXPECT_EQ(Mathf::Exp(200.0f), inf);
    // Powers of two are exact in a float, so Exp2 and Log2 have no rounding to excuse an error
    // here.
    for (int k = -30; k <= 30; ++k) {
        EXPECT_EQ(Mathf::Exp2(static_cast<float>(k)), std::ldexp(1.0f, k)) << k;
        EXPECT_EQ(Mathf::Log2(std::ldexp(1.0f, k)), static_cast<float>(k)) << k;
    }
    double power = 1.0;
    // 10^22 is the largest power of ten a double holds exactly, so the running product is exact
    // for each n compared.
    for (int n = 0; n <= 22; ++n, power *= 10.0) EXPECT_EQ(Mathf::Pow(10.0, n), power) << n;
    EXPECT_EQ(Mathf::Pow(-2.0, 3.0), -8.0);
    EXPECT_EQ(Mathf::Pow(0.5, -2.0), 4.0);
    EXPECT_EQ(Mathf::Cbrt(-27.0f), -3.0f);
    // atan2's quadrants and its zeros, as the C library defines them.
    EXPECT_EQ(Mathf::Atan2(1.0f, 0.0f), Mathf::kPi / 2.0f);
    EXPECT_EQ(Mathf::Atan2(-1.0f, 0.0f), -Mathf::kPi / 2.0f);
    EXPECT_EQ(Mathf::Atan2(0.0f, -1.0f), Mathf::kPi);
    // The sign of a zero y picks the side of the negative x axis: +0 gives pi, -0 gives -pi.
    EXPECT_EQ(Mathf::Atan2(-0.0f, -1.0f), -Mathf::kPi);
    EXPECT_EQ(Bits(Mathf::Atan2(-0.0f, 1.0f)), Bits(-0.0f));
    EXPECT_EQ(Mathf::Atan2(1.0f, 1.0f), Mathf::kPi / 4.0f);
    EXPECT_EQ(Mathf::Atan2(-inf, -inf), -3.0f * Mathf::kPi / 4.0f);
    // Arguments outside a function's domain, and NaN itself, must give NaN and not some plausible
    // number.
    for (float bad : {Mathf::Asin(1.5f), Mathf::Acos(-1.5f), Mathf::Sin(inf), Mathf::Cos(-inf),
                      Mathf::Atan2(std::nanf(""), 1.0f), Mathf::Exp(std::nanf("")), Mathf::Log2(-1.0f)})
        EXPECT_TRUE(std::isnan(bad));
}

// The same arguments give the same bits on every platform the game builds
// for (this table is checked on the desktop and in the browser's engine).
TEST(Math, ElementaryFunctionsGiveTheSameBitsEverywhere) {
    struct Case {
        float value;
        uint32_t bits;
    };
    // Stricter than the sweep: a result one ulp away passes there and fails here. A change of
    // algorithm or evaluation order can therefore break this table even when accuracy stays good.
    const Case cases[] = {
        {Mathf::Sin(0.7f), 0x3f24eb73u},
        {Mathf::Sin(-2.0943952f), 0xbf5db3d7u},
        {Mathf::Sin(1234.5678f), 0x3d9feaa5u},
        {Mathf::Cos(0.7f), 0x3f43ccb3u},
        {Mathf::Cos(3.1415927f), 0xbf800000u},
        {Mathf::Cos(-77.25f), 0xbe8df9ebu},
        {Mathf::Tan(0.5235988f), 0x3f13cd3au},
        {Mathf::Asin(0.3f), 0x3e9c00adu},
        {Mathf::Acos(0.999f), 0x3d37315au},
        {Mathf::Acos(-0.25f), 0x3fe967aeu},
        {Mathf::Atan2(-3.1f, 0.2f), 0xbfc0d0b7u},
        {Mathf::Atan2(0.001f, -5.0f), 0x40490c94u},
        {Mathf::Atan2(2.5f, 2.4f), 0x3f4e4923u},
        {Mathf::Exp(-0.2453333f), 0x3f484e3bu},
        {Mathf::Exp(3.3f), 0x41d8e6afu},
        {Mathf::Exp2(-7.3f), 0x3bcfefc4u},
        {Mathf::Log2(0.75f), 0xbed47fccu},
        {Mathf::Log2(1920.0f / 1080.0f), 0x3f547fccu},
        {Mathf::Cbrt(0.37f), 0x3f37c8a7u},
        {Mathf::Hypot(3.3f, -4.1f), 0x40a86b24u},
        {static_cast<float>(Mathf::Pow(2.0, -5.0 / 12.0)), 0x3f3fc887u},
        {static_cast<float>(Mathf::Pow(1.7, 2.25)), 0x405332b8u},
        {Quaternion::Euler(12.5f, 200.0f, -33.0f).EulerAngles().y, 0x43480001u},
    };
    int i = 0;
    for (const Case& c : cases) EXPECT_EQ(Bits(c.value), c.bits) << "case " << i++;
}
