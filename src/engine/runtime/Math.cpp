#include "engine/runtime/Math.h"

#include <cstdint>
#include <limits>

namespace engine {

namespace {
// pi/2 in three parts, the first two with their low bits zero, so that
// n * part is exact for |n| < 2^20 (angles up to about 1.6 million radians
// reduce with full accuracy; larger ones still give the same bits
// everywhere).
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kFullPi = 0x1.921fb54442d18p+1;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// ln 2 in two parts, the first with its low bits zero (k * kLn2Hi is exact
// for every exponent a double has).
constexpr double kLn2Hi = 0x1.62e42feep-1;
constexpr double kLn2Lo = 0x1.a39ef35793c76p-33;
constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kInvLn2 = 0x1.71547652b82fep+0;
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Taylor series on the reduced ranges; the constant divisions fold at
// compile time, exactly rounded like any other.
// sin r for |r| <= pi/4 (error below 1e-19 before rounding).
double SinKernel(double r) {
    const double r2 = r * r;
    const double p =
        -1.0 / 6.0 +
        r2 * (1.0 / 120.0 +
              r2 * (-1.0 / 5040.0 +
                    r2 * (1.0 / 362880.0 +
                          r2 * (-1.0 / 39916800.0 +
                                r2 * (1.0 / 6227020800.0 +
                                      r2 * (-1.0 / 1307674368000.0 + r2 * (1.0 / 355687428096000.0)))))));
    return r + r * r2 * p;
}

// cos r for |r| <= pi/4.
double CosKernel(double r) {
    const double r2 = r * r;
    const double p =
        1.0 / 24.0 +
        r2 * (-1.0 / 720.0 +
              r2 * (1.0 / 40320.0 + r2 * (-1.0 / 3628800.0 +
                                          r2 * (1.0 / 479001600.0 + r2 * (-1.0 / 87178291200.0 +
                                                                          r2 * (1.0 / 20922789888000.0))))));
    return 1.0 - 0.5 * r2 + r2 * r2 * p;
}

// x = n pi/2 + r with |r| <= pi/4 (a little more for huge x); returns n's
// quarter turn, 0 to 3.
int ReduceQuarterTurns(double x, double& r) {
    const double n = std::round(x * kTwoOverPi);
    r = ((x - n * kHalfPi1) - n * kHalfPi2) - n * kHalfPi3;
    // fmod of a whole number is exact, and keeps huge n in range.
    double q = std::fmod(n, 4.0);
    if (q < 0.0) q += 4.0;
    return static_cast<int>(q);
}

// e^r for |r| <= ln2 / 2 (error below 1e-17 before rounding).
double ExpKernel(double r) {
    return 1.0 +
           r * (1.0 +
                r * (1.0 / 2.0 +
                     r * (1.0 / 6.0 +
                          r * (1.0 / 24.0 +
                               r * (1.0 / 120.0 +
                                    r * (1.0 / 720.0 +
                                         r * (1.0 / 5040.0 +
                                              r * (1.0 / 40320.0 +
                                                   r * (1.0 / 362880.0 +
                                                        r * (1.0 / 3628800.0 +
                                                             r * (1.0 / 39916800.0 +
                                                                  r * (1.0 / 479001600.0 +
                                                                       r * (1.0 / 6227020800.0)))))))))))));
}

// x = m 2^e with m in [sqrt(1/2), sqrt(2)); returns ln m. x finite and > 0.
double LogOfMantissa(double x, int& e) {
    double m = std::frexp(x, &e);
    if (m < kSqrtHalf) {
        m *= 2.0;
        e -= 1;
    }
    const double f = m - 1.0;  // exact
    const double s = f / (2.0 + f);
    const double s2 = s * s;
    // ln m = 2 atanh s = 2 (s + s^3/3 + s^5/5 + ...), |s| <= 0.1716.
    const double p =
        s2 *
        (1.0 / 3.0 +
         s2 * (1.0 / 5.0 +
               s2 * (1.0 / 7.0 +
                     s2 * (1.0 / 9.0 +
                           s2 * (1.0 / 11.0 +
                                 s2 * (1.0 / 13.0 +
                                       s2 * (1.0 / 15.0 +
                                             s2 * (1.0 / 17.0 + s2 * (1.0 / 19.0 + s2 * (1.0 / 21.0))))))))));
    return 2.0 * s + 2.0 * s * p;
}
}  // namespace

namespace Mathf {

double Sin(double x) {
    if (x == 0.0) return x;  // keeps the sign of zero
    if (!std::isfinite(x)) return kNaN;
    double r = 0.0;
    switch (ReduceQuarterTurns(x, r)) {
        case 0:
            return SinKernel(r);
        case 1:
            return CosKernel(r);
        case 2:
            return -SinKernel(r);
        default:
            return -CosKernel(r);
    }
}

double Cos(double x) {
    if (!std::isfinite(x)) return kNaN;
    double r = 0.0;
    switch (ReduceQuarterTurns(x, r)) {
        case 0:
            return CosKernel(r);
        case 1:
            return -SinKernel(r);
        case 2:
            return -CosKernel(r);
        default:
            return SinKernel(r);
    }
}

double Tan(double x) {
    if (x == 0.0) return x;
    if (!std::isfinite(x)) return kNaN;
    double r = 0.0;
    const int q = ReduceQuarterTurns(x, r);
    const double s = SinKernel(r), c = CosKernel(r);
    return (q & 1) == 0 ? s / c : -c / s;
}

double Atan(double x) {
    if (std::isnan(x)) return x;
    if (x == 0.0) return x;
    if (x < 0.0) return -Atan(-x);
    const bool inverted = x > 1.0;
    double a = inverted ? 1.0 / x : x;
    // Two halvings, atan a = 2 atan(a / (1 + sqrt(1 + a^2))): |a| <= tan(pi/16).
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    const double a2 = a * a;
    const double p =
        -1.0 / 3.0 +
        a2 * (1.0 / 5.0 +
              a2 * (-1.0 / 7.0 +
                    a2 * (1.0 / 9.0 +
                          a2 * (-1.0 / 11.0 +
                                a2 * (1.0 / 13.0 +
                                      a2 * (-1.0 / 15.0 +
                                            a2 * (1.0 / 17.0 +
                                                  a2 * (-1.0 / 19.0 +
                                                        a2 * (1.0 / 21.0 + a2 * (-1.0 / 23.0))))))))));
    const double angle = 4.0 * (a + a * a2 * p);
    return inverted ? kHalfPi - angle : angle;
}

double Atan2(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (y == 0.0) return std::signbit(x) ? std::copysign(kFullPi, y) : y;
    if (x == 0.0) return std::copysign(kHalfPi, y);
    if (std::isinf(x)) {
        if (std::isinf(y)) return std::copysign(x > 0.0 ? kQuarterPi : 3.0 * kQuarterPi, y);
        return std::copysign(x > 0.0 ? 0.0 : kFullPi, y);
    }
    if (std::isinf(y)) return std::copysign(kHalfPi, y);
    double a = Atan(std::fabs(y / x));
    if (x < 0.0) a = kFullPi - a;
    return std::copysign(a, y);
}

double Asin(double x) {
    if (std::isnan(x)) return x;
    if (std::fabs(x) > 1.0) return kNaN;
    return Atan2(x, std::sqrt((1.0 - x) * (1.0 + x)));
}

double Acos(double x) {
    if (std::isnan(x)) return x;
    if (std::fabs(x) > 1.0) return kNaN;
    return Atan2(std::sqrt((1.0 - x) * (1.0 + x)), x);
}

double Exp(double x) {
    if (std::isnan(x)) return x;
    if (x > 709.8) return std::numeric_limits<double>::infinity();
    if (x < -745.2) return 0.0;
    const double k = std::round(x * kInvLn2);
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;
    return std::ldexp(ExpKernel(r), static_cast<int>(k));
}

double Exp2(double x) {
    if (std::isnan(x)) return x;
    if (x > 1024.0) return std::numeric_limits<double>::infinity();
    if (x < -1075.0) return 0.0;
    const double k = std::round(x);
    const double f = x - k;  // exact, in [-1/2, 1/2]: whole powers come out exact
    return std::ldexp(ExpKernel(f * kLn2), static_cast<int>(k));
}

double Log(double x) {
    if (std::isnan(x) || x == std::numeric_limits<double>::infinity()) return x;
    if (x < 0.0) return kNaN;
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    int e = 0;
    const double lm = LogOfMantissa(x, e);
    return e * kLn2Hi + (lm + e * kLn2Lo);
}

double Log2(double x) {
    if (std::isnan(x) || x == std::numeric_limits<double>::infinity()) return x;
    if (x < 0.0) return kNaN;
    if (x == 0.0) return -std::numeric_limits<double>::infinity();
    int e = 0;
    const double lm = LogOfMantissa(x, e);
    return e + lm * kInvLn2;  // a power of two has lm == 0: exact
}

double Pow(double x, double y) {
    if (y == 0.0) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const bool whole = std::isfinite(y) && y == std::trunc(y);
    if (whole && std::fabs(y) <= 64.0) {
        unsigned n = static_cast<unsigned>(std::fabs(y));
        double result = 1.0, base = x;
        while (n != 0) {
            if ((n & 1u) != 0) result *= base;
            base *= base;
            n >>= 1;
        }
        return y < 0.0 ? 1.0 / result : result;
    }
    if (x == 0.0) return y > 0.0 ? 0.0 : std::numeric_limits<double>::infinity();
    if (x < 0.0) {
        if (!whole && std::isfinite(y)) return kNaN;
        const double magnitude = Exp(y * Log(-x));
        const bool odd = whole && std::fmod(y, 2.0) != 0.0;
        return odd ? -magnitude : magnitude;
    }
    return Exp(y * Log(x));
}

double Cbrt(double x) {
    if (x == 0.0 || !std::isfinite(x)) return x;
    const double a = std::fabs(x);
    double r = Exp(Log(a) / 3.0);
    r -= (r * r * r - a) / (3.0 * r * r);  // one Newton step
    return std::copysign(r, x);
}

}  // namespace Mathf

Vector3 Quaternion::EulerAngles() const {
    // Inverse of Euler(): q = Ry * Rx * Rz. Read the rotation matrix and
    // solve for the three angles, handling the gimbal case at x = +-90.
    Quaternion q = Normalized();
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Matrix element m12 (row 1, column 2) = 2(yz - wx) = -sin(x)
    float sinX = -2.0f * (yz - wx);
    float ex, ey, ez;
    if (sinX >= 0.99999f || sinX <= -0.99999f) {
        ex = (sinX > 0 ? 90.0f : -90.0f);
        // Gimbal lock: only y + z (or y - z) is defined; put it all in y.
        float m00 = 1.0f - 2.0f * (yy + zz);
        float m20 = 2.0f * (xz - wy);
        ey = Mathf::Atan2(-m20, m00) * Mathf::kRad2Deg;
        ez = 0.0f;
    } else {
        ex = Mathf::Asin(sinX) * Mathf::kRad2Deg;
        float m02 = 2.0f * (xz + wy);
        float m22 = 1.0f - 2.0f * (xx + yy);
        float m10 = 2.0f * (xy + wz);
        float m11 = 1.0f - 2.0f * (xx + zz);
        ey = Mathf::Atan2(m02, m22) * Mathf::kRad2Deg;
        ez = Mathf::Atan2(m10, m11) * Mathf::kRad2Deg;
    }
    return {Mathf::Repeat360(ex), Mathf::Repeat360(ey), Mathf::Repeat360(ez)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    if (f.SqrMagnitude() < 1e-12f) return Identity();
    Vector3 r = Vector3::Cross(up, f);
    if (r.SqrMagnitude() < 1e-12f) {
        // forward parallel to up: pick any right axis
        r = Vector3::Cross(std::fabs(f.y) < 0.9f ? Vector3::Up() : Vector3::Right(), f);
    }
    r = r.Normalized();
    Vector3 u = Vector3::Cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quaternion q;
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& bIn, float t) {
    Quaternion b = bIn;
    float d = Dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t};
        return r.Normalized();
    }
    float theta = Mathf::Acos(d);
    float s = Mathf::Sin(theta);
    float wa = Mathf::Sin((1.0f - t) * theta) / s;
    float wb = Mathf::Sin(t * theta) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .Normalized();
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fabs(Dot(a.Normalized(), b.Normalized()));
    if (d > 1.0f) d = 1.0f;
    return 2.0f * Mathf::Acos(d) * Mathf::kRad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle < 1e-4f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace engine
