#include "core/MoneyText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

struct FloatCase {
    float num;
    MidpointRounding midPoint;
    bool noAfterZero;
    int roundPlace;
    const char* number;
    const char* unit;
};

constexpr auto kAway = MidpointRounding::AwayFromZero;
constexpr auto kEven = MidpointRounding::ToEven;

TEST(MoneyTextTest, FloatFormTable) {
    const FloatCase cases[] = {
        // Below a thousand: whole numbers, halves away from zero, no unit.
        {0.0f, kAway, false, 2, "0", ""},
        {999.0f, kAway, false, 2, "999", ""},
        {999.4f, kAway, false, 2, "999", ""},
        {999.6f, kAway, false, 2, "1000", ""},  // rounding does not switch to "K"
        {2.5f, kEven, false, 2, "3", ""},       // the midpoint rule does not apply here
        {-2.5f, kAway, false, 2, "-3", ""},
        {-0.4f, kAway, false, 2, "0", ""},
        {-1500.0f, kAway, false, 2, "-1500", ""},
        {-1.0e9f, kAway, false, 2, "-1000000000", ""},
        // Seven significant digits first, then the whole number.
        {2.4999999f, kAway, false, 2, "3", ""},
        {0.49999997f, kAway, false, 2, "1", ""},
        {-1500000.5f, kAway, false, 2, "-1500000", ""},  // the seventh digit goes to even
        // Thousands.
        {1000.0f, kAway, false, 2, "1", "K"},
        {1000.0f, kEven, false, 2, "1", "K"},
        {1500.0f, kAway, false, 2, "1.5", "K"},
        {2000.0f, kAway, false, 2, "2", "K"},
        {1234.0f, kAway, false, 2, "1.23", "K"},
        {1225.0f, kAway, false, 2, "1.23", "K"},
        {1225.0f, kEven, false, 2, "1.22", "K"},
        {1005.0f, kAway, false, 2, "1.01", "K"},
        {1005.0f, kEven, false, 2, "1.00", "K"},  // rounded numbers keep both places
        {1015.0f, kEven, false, 2, "1.02", "K"},
        {1999.99f, kAway, false, 2, "2.00", "K"},
        {1500.0f, kAway, true, 2, "2", "K"},
        {1500.0f, kEven, true, 2, "2", "K"},
        {2500.0f, kAway, true, 2, "3", "K"},
        {2500.0f, kEven, true, 2, "2", "K"},
        {99994.0f, kAway, false, 2, "99.99", "K"},
        {99999.0f, kAway, false, 2, "100.00", "K"},  // the carry keeps the places
        {99999.0f, kEven, false, 2, "100.00", "K"},
        {99985.0f, kEven, false, 2, "99.98", "K"},
        {99985.0f, kAway, false, 2, "99.99", "K"},
        {99999.0f, kAway, true, 2, "100", "K"},
        {1999.99988f, kAway, false, 2, "2", "K"},  // carried already at seven digits
        // Millions, from 100000 on.
        {100000.0f, kAway, false, 2, "0.1", "M"},
        {250000.0f, kAway, false, 2, "0.25", "M"},
        {999999.0f, kAway, false, 2, "1.00", "M"},
        {1234567.0f, kAway, false, 2, "1.23", "M"},
        {1234567.0f, kAway, false, 3, "1.235", "M"},
        {1234567.0f, kAway, true, 2, "1.23", "M"},  // noAfterZero only affects thousands
        {1500000.0f, kAway, false, 0, "2", "M"},
        {2500000.0f, kAway, false, 0, "3", "M"},
        {2500000.0f, kEven, false, 0, "2", "M"},
        {16777216.0f, kAway, false, 2, "16.78", "M"},
        {16777216.0f, kAway, false, 6, "16.77722", "M"},
        {1.0e9f, kAway, false, 2, "1000", "M"},
        {1.0e13f, kAway, false, 2, "10000000", "M"},
    };
    for (const FloatCase& c : cases) {
        const SmallCurrency got = MoneyText::GetSmallCurrency(c.num, c.midPoint, c.noAfterZero, c.roundPlace);
        EXPECT_EQ(got.number, c.number) << "num=" << c.num << " even=" << (c.midPoint == kEven)
                                        << " noAfterZero=" << c.noAfterZero << " places=" << c.roundPlace;
        EXPECT_EQ(got.unit, c.unit) << "num=" << c.num;
    }
}

TEST(MoneyTextTest, FloatFormDefaultsAndFaults) {
    const SmallCurrency got = MoneyText::GetSmallCurrency(1234567.0f);
    EXPECT_EQ(got.number, "1.23");
    EXPECT_EQ(got.unit, "M");
    EXPECT_THROW(MoneyText::GetSmallCurrency(1.0e6f, kAway, false, -1), std::out_of_range);
    EXPECT_THROW(MoneyText::GetSmallCurrency(1.0e6f, kAway, false, 29), std::out_of_range);
    EXPECT_EQ(MoneyText::GetSmallCurrency(std::nanf("")).number, "NaN");
}

TEST(MoneyTextTest, IntegerFormTable) {
    struct IntCase {
        int n;
        const char* number;
        const char* unit;
    };
    const IntCase cases[] = {
        {0, "0", ""},
        {999, "999", ""},
        {-5, "-5", ""},
        {-1500, "-1500", ""},
        // Below a thousand the whole number as written, however large a
        // negative: no float in between to drop its last digits.
        {-123456789, "-123456789", ""},
        {-16777217, "-16777217", ""},
        {-2147483647 - 1, "-2147483648", ""},
        {1000, "1.0", "K"},
        {1500, "1.5", "K"},
        {1050, "1.1", "K"},  // 1.05 as a float is just below, but seven digits round it back
        {1234567, "1234.6", "K"},
        {2500000, "2500.0", "K"},  // no millions in this form
        {16777217, "16777.2", "K"},
    };
    for (const IntCase& c : cases) {
        const SmallCurrency got = MoneyText::GetSmallCurrency(c.n);
        EXPECT_EQ(got.number, c.number) << "n=" << c.n;
        EXPECT_EQ(got.unit, c.unit) << "n=" << c.n;
    }
}

TEST(MoneyTextTest, CurrencyRichText) {
    EXPECT_EQ(MoneyText::ToCurrencyText(1500), "1.5<size=250> K</size>");
    EXPECT_EQ(MoneyText::ToCurrencyText(999), "999<size=250> </size>");
    EXPECT_EQ(MoneyText::ToCurrencyText(1500.0f), "1.5<size=250> K</size>");
    EXPECT_EQ(MoneyText::ToCurrencyText(1499.5f),
              "1.5<size=250> K</size>");  // fractions round to whole dollars
    EXPECT_EQ(MoneyText::ToCurrencyText(-0.4f), "0<size=250> </size>");
}

TEST(MoneyTextTest, RoundHalvesToEven) {
    struct RoundCase {
        float value;
        int digits;
        float expected;
    };
    const RoundCase cases[] = {
        {2.5f, 0, 2.0f},    {3.5f, 0, 4.0f},  {-2.5f, 0, -2.0f}, {1.25f, 1, 1.2f},
        {0.125f, 2, 0.12f}, {1.26f, 1, 1.3f}, {7.0f, 3, 7.0f},
    };
    for (const RoundCase& c : cases) {
        EXPECT_EQ(MoneyText::Round(c.value, c.digits), c.expected) << c.value << " to " << c.digits;
    }
}

}  // namespace

// Text forms take the player's number symbols; the amounts and the rounding
// stay the same.
TEST(MoneyTextTest, TextFormsUseTheNumberSymbolsInUse) {
    EXPECT_EQ(MoneyText::CurrentNumberSymbols().decimalSeparator, ".");  // "C" until told otherwise
    MoneyText::UseNumberSymbols({",", "\u2212"});
    struct SymbolCase {
        SmallCurrency got;
        const char* number;
    };
    const SymbolCase cases[] = {
        {MoneyText::GetSmallCurrency(1500.0f, kEven), "1,5"},
        {MoneyText::GetSmallCurrency(99999.0f), "100,00"},
        {MoneyText::GetSmallCurrency(250000.0f), "0,25"},
        {MoneyText::GetSmallCurrency(-2.5f), "\u22123"},
        {MoneyText::GetSmallCurrency(-0.4f), "0"},
        {MoneyText::GetSmallCurrency(1500), "1,5"},
        {MoneyText::GetSmallCurrency(-123456789), "\u2212123456789"},
        {MoneyText::GetSmallCurrency(2500000), "2500,0"},
    };
    for (const SymbolCase& c : cases) EXPECT_EQ(c.got.number, c.number);
    EXPECT_EQ(MoneyText::ToCurrencyText(1500), "1,5<size=250> K</size>");
    MoneyText::UseNumberSymbols({});
}

// The symbols come from a locale by name; a locale that is not installed
// gives the "C" ones.
TEST(MoneyTextTest, NumberSymbolsOfALocale) {
    const MoneyText::NumberSymbols missing = MoneyText::NumberSymbolsOf("xx_NOWHERE.UTF-8");
    EXPECT_EQ(missing.decimalSeparator, ".");
    EXPECT_EQ(missing.minusSign, "-");
    const MoneyText::NumberSymbols c = MoneyText::NumberSymbolsOf("C");
    EXPECT_EQ(c.decimalSeparator, ".");
    EXPECT_EQ(c.minusSign, "-");
    if (!MoneyText::IsLocaleInstalled("de_DE.UTF-8"))
        GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (tools/test generates it when run as root)";
    const MoneyText::NumberSymbols german = MoneyText::NumberSymbolsOf("de_DE.UTF-8");
    EXPECT_EQ(german.decimalSeparator, ",");
    EXPECT_EQ(german.minusSign, "-");
}
