#pragma once
// Adding money to money: balances, cash piles and the amount waiting from an
// absence are single-precision floats, and a sum beyond the largest finite
// float would be infinite, which a later read takes for no value at all (a
// balance then reads as the starting $15,000). So every such sum stops at
// the largest finite value, and an amount that is no number adds nothing.
#include <algorithm>
#include <cmath>
#include <limits>

namespace MoneySum {

inline constexpr float kLargest = std::numeric_limits<float>::max();

// `total` + `amount`, within -kLargest...kLargest. An `amount` that is no
// number adds nothing; a `total` that is none counts as 0, an infinite one
// as the largest value of its sign.
inline float Add(float total, float amount) {
    if (std::isnan(amount)) return total;
    if (!std::isfinite(total)) total = std::isnan(total) ? 0.0f : std::copysign(kLargest, total);
    const double sum = static_cast<double>(total) + static_cast<double>(amount);
    return static_cast<float>(std::clamp(sum, -static_cast<double>(kLargest), static_cast<double>(kLargest)));
}

}  // namespace MoneySum
