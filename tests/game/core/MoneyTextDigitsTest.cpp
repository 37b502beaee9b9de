// The seven-significant-digit rounding under every shortened amount, checked
// against an exact long division (the routine the money text used before it
// asked the standard library) over a large sample of floats: a stride through
// every positive finite float, and every float of the windows where amounts
// switch units or where halves decide the seventh digit.
#include <gtest/gtest.h>
#include <array>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/MoneyText.h"

namespace {

// Unsigned integer of fixed width, just big enough to hold any float's exact
// value scaled to seven integer digits: the largest float is below 2^128 and
// the smallest subnormal needs 10^52 / 2^149, so 320 bits leave room to spare.
class BigUint {
public:
    explicit BigUint(std::uint64_t value) {
        limbs[0] = static_cast<std::uint32_t>(value);
        limbs[1] = static_cast<std::uint32_t>(value >> 32);
    }

    void MultiplySmall(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (auto& limb : limbs) {
            const std::uint64_t current = static_cast<std::uint64_t>(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(current);
            carry = current >> 32;
        }
    }

    void ShiftLeft(int bits) {
        const int limbShift = bits / 32;
        const int bitShift = bits % 32;
        for (int i = kLimbCount - 1; i >= 0; --i) {
            const int from = i - limbShift;
            std::uint32_t value = 0;
            if (from >= 0) {
                value = limbs[from] << bitShift;
                if (bitShift != 0 && from > 0) value |= limbs[from - 1] >> (32 - bitShift);
            }
            limbs[i] = value;
        }
    }

    [[nodiscard]] int Compare(const BigUint& other) const {
        for (int i = kLimbCount - 1; i >= 0; --i) {
            if (limbs[i] != other.limbs[i]) return limbs[i] < other.limbs[i] ? -1 : 1;
        }
        return 0;
    }

    // Requires *this >= other.
    void Subtract(const BigUint& other) {
        std::int64_t borrow = 0;
        for (int i = 0; i < kLimbCount; ++i) {
            std::int64_t diff = static_cast<std::int64_t>(limbs[i]) - other.limbs[i] - borrow;
            borrow = diff < 0 ? 1 : 0;
            if (diff < 0) diff += std::int64_t{1} << 32;
            limbs[i] = static_cast<std::uint32_t>(diff);
        }
    }

private:
    static constexpr int kLimbCount = 10;
    std::array<std::uint32_t, kLimbCount> limbs{};  // least significant first
};

constexpr std::uint32_t kSevenDigitsLow = 1'000'000;
constexpr std::uint32_t kSevenDigitsHigh = 10'000'000;

// mantissa × 2^binaryExponent × 10^scale as a fraction of two 64-bit words,
// if both fit.
bool FitsInWord(std::uint64_t mantissa, int binaryExponent, int scale, std::uint64_t& numerator,
                std::uint64_t& denominator) {
    constexpr int kMaxPower = 19;  // 10^19 is the largest power of ten in 64 bits
    if (binaryExponent <= -64 || binaryExponent >= 40 || scale > kMaxPower || scale < -kMaxPower)
        return false;
    numerator = binaryExponent >= 0 ? mantissa << binaryExponent : mantissa;  // mantissa < 2^24
    denominator = binaryExponent < 0 ? std::uint64_t{1} << -binaryExponent : 1;
    std::uint64_t power = 1;
    for (int i = 0; i < (scale < 0 ? -scale : scale); ++i) power *= 10;
    if (scale >= 0) return !__builtin_mul_overflow(numerator, power, &numerator);
    return !__builtin_mul_overflow(denominator, power, &denominator);
}

// The reference: the same rounding by exact integer division.
MoneyText::SevenDigits ReferenceSevenDigits(float value) {
    int binaryExponent = 0;
    const float fraction = std::frexp(value, &binaryExponent);
    // value = mantissa × 2^binaryExponent exactly, mantissa below 2^24.
    const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 24));
    binaryExponent -= 24;

    // Scale by 10^scale so that the quotient has seven integer digits; the
    // logarithm only guesses the scale, the loop corrects it by one if needed.
    int scale = 6 - static_cast<int>(std::floor(std::log10(static_cast<double>(value))));
    for (;;) {
        // Amounts of everyday size fit the division in 64 bits.
        std::uint64_t smallNumerator = 0;
        std::uint64_t smallDenominator = 0;
        if (FitsInWord(mantissa, binaryExponent, scale, smallNumerator, smallDenominator)) {
            auto quotient = static_cast<std::uint32_t>(smallNumerator / smallDenominator);
            if (quotient >= kSevenDigitsHigh) {
                --scale;
                continue;
            }
            if (quotient < kSevenDigitsLow) {
                ++scale;
                continue;
            }
            const std::uint64_t remainder = smallNumerator % smallDenominator;
            const std::uint64_t rest = smallDenominator - remainder;
            if (remainder > rest || (remainder == rest && (quotient & 1U) != 0)) ++quotient;
            if (quotient == kSevenDigitsHigh) {
                quotient = kSevenDigitsLow;
                --scale;
            }
            return {quotient, -scale};
        }

        BigUint numerator(mantissa);
        BigUint denominator(1);
        if (binaryExponent >= 0)
            numerator.ShiftLeft(binaryExponent);
        else
            denominator.ShiftLeft(-binaryExponent);
        for (int i = 0; i < scale; ++i) numerator.MultiplySmall(10);
        for (int i = 0; i < -scale; ++i) denominator.MultiplySmall(10);

        // Binary long division; a scale that is off by one gives a quotient
        // below 10^8 < 2^27.
        std::uint32_t quotient = 0;
        for (int bit = 27; bit >= 0; --bit) {
            BigUint shifted = denominator;
            shifted.ShiftLeft(bit);
            if (numerator.Compare(shifted) >= 0) {
                numerator.Subtract(shifted);
                quotient |= std::uint32_t{1} << bit;
            }
        }
        if (quotient >= kSevenDigitsHigh) {
            --scale;
            continue;
        }
        if (quotient < kSevenDigitsLow) {
            ++scale;
            continue;
        }

        numerator.ShiftLeft(1);  // twice the remainder against the divisor: above, at or below a half
        const int half = numerator.Compare(denominator);
        if (half > 0 || (half == 0 && (quotient & 1U) != 0)) ++quotient;
        if (quotient == kSevenDigitsHigh) {
            quotient = kSevenDigitsLow;
            --scale;
        }
        return {quotient, -scale};
    }
}

float FromBits(std::uint32_t bits) {
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

struct Tally {
    std::uint64_t checked = 0;
    std::uint64_t differing = 0;
    void Check(float value) {
        ++checked;
        const MoneyText::SevenDigits got = MoneyText::ToSevenDigits(value);
        const MoneyText::SevenDigits want = ReferenceSevenDigits(value);
        if (got.digits == want.digits && got.exponent == want.exponent) return;
        if (++differing <= 5)
            ADD_FAILURE() << std::hexfloat << value << ": " << got.digits << "e" << got.exponent
                          << " instead of " << want.digits << "e" << want.exponent;
    }
};

}  // namespace

TEST(MoneyTextDigitsTest, AgreesWithExactDivisionOnAStrideThroughEveryFloat) {
    Tally tally;
    // Every 1021st bit pattern from the smallest subnormal to the largest float.
    constexpr std::uint32_t kInfinityBits = 0x7f800000u;
    for (std::uint64_t bits = 1; bits < kInfinityBits; bits += 1021)
        tally.Check(FromBits(static_cast<std::uint32_t>(bits)));
    EXPECT_EQ(tally.differing, 0u) << "of " << tally.checked;
    EXPECT_GT(tally.checked, 2'000'000u);
}

TEST(MoneyTextDigitsTest, AgreesWithExactDivisionOnEveryFloatNearUnitsAndHalves) {
    Tally tally;
    // [1e6, 1.1e6) holds halves and quarters that tie at the seventh digit,
    // [1e7, 1.1e7) whole numbers ending in 5 that do; the others are where
    // the labels switch units.
    const float windows[][2] = {
        {1.0e6f, 1.1e6f}, {1.0e7f, 1.1e7f}, {99990.0f, 100010.0f}, {999.0f, 1001.0f}, {0.999f, 1.001f}};
    for (const auto& window : windows)
        for (float f = window[0]; f < window[1]; f = std::nextafter(f, window[1])) tally.Check(f);
    EXPECT_EQ(tally.differing, 0u) << "of " << tally.checked;
    EXPECT_GT(tally.checked, 2'000'000u);
}
