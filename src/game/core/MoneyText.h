#pragma once
// Short money text: "1.23" + "K", "0.25" + "M", "999" + "". Prices, fares, the
// balance counter and money pop-ups all shorten amounts this way; callers
// build their own labels around the number and the unit.
//
// The float form works on an exact decimal number (integer mantissa plus a
// count of kept decimals), so a rounded number shows exactly the decimals it
// kept: 2000 gives "2", 99999 gives "100.00". Number text uses the number
// symbols in use (decimal separator, minus sign): the "C" ones ('.' and '-')
// until the program reads the player's locale at start. Only these text
// forms follow the locale; nothing written to a file does.
#include <cstdint>
#include <string>

enum class MidpointRounding { ToEven, AwayFromZero };

struct SmallCurrency {
    std::string number;
    std::string unit;  // "", "K" or "M"
};

namespace MoneyText {

// The symbols a number's text is written with, in UTF-8.
struct NumberSymbols {
    std::string decimalSeparator = ".";
    std::string minusSign = "-";
};
// The symbols of a locale by name ("" is the player's environment: LC_ALL,
// then LC_NUMERIC or LC_MONETARY, then LANG): the decimal separator of its
// numbers and the negative sign of its money amounts. A locale that is not
// installed gives the "C" symbols.
NumberSymbols NumberSymbolsOf(const char* localeName);
bool IsLocaleInstalled(const char* localeName);
// Text forms use these from now on. Read once at start; the process's own
// locale (printf, streams, parsing) is never changed.
void UseNumberSymbols(NumberSymbols symbols);
const NumberSymbols& CurrentNumberSymbols();

// A positive finite float rounded to seven significant digits, the seventh
// rounded half to even on the float's exact binary value:
// value ≈ digits × 10^exponent with digits in [10^6, 10^7).
struct SevenDigits {
    std::uint32_t digits;
    int exponent;
};
SevenDigits ToSevenDigits(float value);

// Float form, the one the game uses. Below 1000 (every negative amount too)
// the whole number with halves away from zero and no unit; below 100000 the
// thousands rounded to 2 places (0 with noAfterZero) and "K"; from 100000 on
// the millions rounded to roundPlace places and "M". roundPlace must be in
// 0..28 (the decimal places an exact decimal can hold); anything else is a
// programming fault and throws std::out_of_range.
SmallCurrency GetSmallCurrency(float num, MidpointRounding midPoint = MidpointRounding::AwayFromZero,
                               bool noAfterZero = false, int roundPlace = 2);

// Older integer form: below 1000 the whole number as written (-123456789
// stays -123456789), else thousands with one decimal and "K" (no millions:
// 2500000 gives "2500.0" "K").
SmallCurrency GetSmallCurrency(int n);

// Rich text for a label: number + "<size=250> " + unit + "</size>".
std::string ToCurrencyText(int n);

// Whole amounts give exactly the integer form. A fractional amount is first
// rounded to a whole dollar with halves away from zero; amounts beyond the
// int range are clamped to it and NaN counts as 0.
std::string ToCurrencyText(float n);

// value × 10^digits rounded to a whole number with halves to even, divided
// by 10^digits, all in single precision: Round(2.5, 0) = 2, Round(1.25, 1) = 1.2.
float Round(float value, int digits);

}  // namespace MoneyText
