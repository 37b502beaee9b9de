#include "core/MoneyText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/runtime/Math.h"

namespace {

MoneyText::NumberSymbols& SymbolsInUse() {
    static MoneyText::NumberSymbols symbols;
    return symbols;
}

void AppendUtf8(std::string& out, wchar_t c) {
    // NOLINTNEXTLINE(bugprone-signed-char-misuse): a wchar_t is a whole 32-bit code point, not a byte
    const auto u = static_cast<std::uint32_t>(c);
    if (u < 0x80) {
        out += static_cast<char>(u);
    } else if (u < 0x800) {
        out += static_cast<char>(0xC0 | (u >> 6));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += static_cast<char>(0xE0 | (u >> 12));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (u >> 18));
        out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (u & 0x3F));
    }
}

// Writes an integer's decimal digits, its sign as the symbols say.
void AppendInteger(std::string& out, int n) {
    char text[16];
    const auto written = std::to_chars(text, text + sizeof text, n);
    const char* digits = text;
    if (*digits == '-') {
        out += SymbolsInUse().minusSign;
        ++digits;
    }
    out.append(digits, static_cast<const char*>(written.ptr));
}

constexpr std::uint64_t kPowersOfTen[] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};
constexpr int kMaxPowerOfTen = 19;

// Exact decimal number ±mantissa × 10^-scale. Like a money decimal it keeps
// its scale: 1.50 and 1.5 are the same value but different texts. A negative
// scale stands for trailing zeros of a whole number too large for seven
// digits (2^24 is 1677722 × 10^1).
class ExactDecimal {
public:
    // The float's value to seven significant digits with trailing zeros dropped.
    static ExactDecimal FromFloat(float value) {
        ExactDecimal result;
        if (value == 0.0f) return result;
        result.negative = value < 0.0f;
        const MoneyText::SevenDigits seven = MoneyText::ToSevenDigits(std::fabs(value));
        result.mantissa = seven.digits;
        result.scale = -seven.exponent;
        while (result.scale > 0 && result.mantissa % 10 == 0) {
            result.mantissa /= 10;
            --result.scale;
        }
        return result;
    }

    // Rounded to at most `places` decimals. A number that already has no
    // more decimals is returned unchanged; a rounded one keeps exactly
    // `places` decimals, also when it carries (99.999 → 100.00).
    [[nodiscard]] ExactDecimal Rounded(int places, MidpointRounding midPoint) const {
        if (scale <= places) return *this;
        ExactDecimal result;
        result.negative = negative;
        result.scale = places;
        const int dropped = scale - places;
        if (dropped > kMaxPowerOfTen) return result;  // the mantissa is far below half of the divisor
        const std::uint64_t divisor = kPowersOfTen[dropped];
        std::uint64_t quotient = mantissa / divisor;
        const std::uint64_t remainder = mantissa % divisor;
        const std::uint64_t rest = divisor - remainder;
        if (remainder > rest ||
            (remainder == rest && (midPoint == MidpointRounding::AwayFromZero || (quotient & 1U) != 0)))
            ++quotient;
        result.mantissa = quotient;
        return result;
    }

    // Writes the number with at least `minDecimals` decimals. Zero prints
    // without a sign, also when it came from a negative amount.
    void AppendText(std::string& out, int minDecimals = 0) const {
        const MoneyText::NumberSymbols& symbols = SymbolsInUse();
        if (negative && mantissa != 0) out += symbols.minusSign;
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, mantissa);
        (void)error;  // a 64-bit integer always fits
        const int length = static_cast<int>(end - digits);
        if (scale <= 0) {
            out.append(digits, end);
            out.append(static_cast<std::size_t>(-scale), '0');
            if (minDecimals > 0) {
                out += symbols.decimalSeparator;
                out.append(static_cast<std::size_t>(minDecimals), '0');
            }
            return;
        }
        const int integerDigits = length - scale;
        if (integerDigits <= 0) {
            out += '0';
            out += symbols.decimalSeparator;
            out.append(static_cast<std::size_t>(-integerDigits), '0');
            out.append(digits, end);
        } else {
            out.append(digits, digits + integerDigits);
            out += symbols.decimalSeparator;
            out.append(digits + integerDigits, end);
        }
        if (minDecimals > scale) out.append(static_cast<std::size_t>(minDecimals - scale), '0');
    }

    [[nodiscard]] std::string Text(int minDecimals = 0) const {
        std::string out;
        AppendText(out, minDecimals);
        return out;
    }

private:
    std::uint64_t mantissa = 0;
    int scale = 0;
    bool negative = false;
};

// Amounts that are not numbers never come from the game's own sums; they get
// a readable text instead of a decimal that cannot hold them.
bool NonFiniteText(float num, SmallCurrency& out) {
    if (std::isnan(num)) {
        out = {"NaN", ""};
        return true;
    }
    if (std::isinf(num)) {
        out = {num < 0.0f ? "-Infinity" : "Infinity", ""};
        return true;
    }
    return false;
}

constexpr int kMaxDecimalPlaces = 28;

}  // namespace

namespace MoneyText {

NumberSymbols NumberSymbolsOf(const char* localeName) {
    NumberSymbols symbols;
    try {
        // The wide facets hold whole characters, also where a symbol takes
        // more than one byte of the locale's encoding.
        const std::locale locale(localeName);
        symbols.decimalSeparator.clear();
        AppendUtf8(symbols.decimalSeparator, std::use_facet<std::numpunct<wchar_t>>(locale).decimal_point());
        const std::wstring negative = std::use_facet<std::moneypunct<wchar_t>>(locale).negative_sign();
        if (!negative.empty()) {
            symbols.minusSign.clear();
            for (wchar_t c : negative) AppendUtf8(symbols.minusSign, c);
        }
    } catch (const std::runtime_error&) {
        // Not installed (or not a locale name): the "C" symbols.
        return NumberSymbols{};
    }
    return symbols;
}

bool IsLocaleInstalled(const char* localeName) {
#ifdef __EMSCRIPTEN__
    // The browser's C library holds no locale data: every name opens, with
    // the numbers of "C".
    const std::string_view name(localeName);
    if (name != "C" && name != "POSIX") return false;
#endif
    try {
        const std::locale locale(localeName);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

void UseNumberSymbols(NumberSymbols symbols) {
    SymbolsInUse() = std::move(symbols);
}

const NumberSymbols& CurrentNumberSymbols() {
    return SymbolsInUse();
}

SevenDigits ToSevenDigits(float value) {
    // The standard library rounds the exact binary value to the asked
    // number of digits, halves to even: "d.dddddde±XX".
    char text[32];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 6);
    (void)error;  // 32 characters always hold a float in this form
    std::uint32_t digits = static_cast<std::uint32_t>(text[0] - '0');
    for (int i = 2; i < 8; ++i) digits = digits * 10 + static_cast<std::uint32_t>(text[i] - '0');
    const char* cursor = text + 9;  // the exponent's sign, after 'e'
    const bool negative = *cursor == '-';
    int exponent = 0;
    std::from_chars(cursor + 1, end, exponent);
    return {digits, (negative ? -exponent : exponent) - 6};
}

SmallCurrency GetSmallCurrency(float num, MidpointRounding midPoint, bool noAfterZero, int roundPlace) {
    SmallCurrency result;
    if (NonFiniteText(num, result)) return result;
    // The thresholds and quotients are single precision on purpose: the
    // labels must switch units exactly where a float amount crosses them.
    if (num < 1000.0f) {
        result.number = ExactDecimal::FromFloat(num).Rounded(0, MidpointRounding::AwayFromZero).Text();
        return result;
    }
    if (num < 100000.0f) {
        const float thousands = num / 1000.0f;
        result.number = ExactDecimal::FromFloat(thousands).Rounded(noAfterZero ? 0 : 2, midPoint).Text();
        result.unit = "K";
        return result;
    }
    if (roundPlace < 0 || roundPlace > kMaxDecimalPlaces) {
        throw std::out_of_range("GetSmallCurrency: roundPlace must be 0..28");
    }
    const float millions = num / 1000000.0f;
    result.number = ExactDecimal::FromFloat(millions).Rounded(roundPlace, midPoint).Text();
    result.unit = "M";
    return result;
}

SmallCurrency GetSmallCurrency(int n) {
    SmallCurrency result;
    // Below a thousand (every negative amount too) the whole number as written.
    if (n < 1000) {
        AppendInteger(result.number, n);
        return result;
    }
    // Thousands go through the nearest float, so amounts beyond 2^24 lose
    // their last digits here.
    char text[16];
    const auto written = std::to_chars(text, text + sizeof text, n);
    float value = 0.0f;
    std::from_chars(text, written.ptr, value);
    result.number =
        ExactDecimal::FromFloat(value / 1000.0f).Rounded(1, MidpointRounding::AwayFromZero).Text(1);
    result.unit = "K";
    return result;
}

std::string ToCurrencyText(int n) {
    const SmallCurrency small = GetSmallCurrency(n);
    std::string text = small.number;
    text += "<size=250> ";
    text += small.unit;
    text += "</size>";
    return text;
}

std::string ToCurrencyText(float n) {
    int whole = 0;
    if (std::isnan(n)) {
        whole = 0;
    } else if (n >= 2147483648.0f) {
        whole = std::numeric_limits<int>::max();
    } else if (n < -2147483648.0f) {
        whole = std::numeric_limits<int>::min();
    } else {
        whole = static_cast<int>(std::round(n));  // halves away from zero
    }
    return ToCurrencyText(whole);
}

float Round(float value, int digits) {
    const auto scale = static_cast<float>(engine::Mathf::Pow(10.0, digits));
    return std::nearbyint(value * scale) / scale;  // the default rounding mode sends halves to even
}

}  // namespace MoneyText
