#pragma once
// Stored properties: every read goes to the settings store, every write
// stores the value and saves the store at once. Owners compose their key
// once (prefix + object name) and keep it.
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "engine/runtime/Log.h"
#include "engine/runtime/Prefs.h"

// How a stored integer reads as a flag. The game only ever writes 0 or 1;
// the two rules differ only on foreign values such as 2.
enum class FlagRule { NonZeroIsTrue, OneIsTrue };

// A stored whole number reads within [minValue, maxValue]: a value outside
// (a tampered or foreign file) reads as the nearest end, with one warning,
// so the game's sums on it never overflow.
struct StoredInt {
    std::string key;
    int defaultValue = 0;
    int minValue = std::numeric_limits<int>::min();
    int maxValue = std::numeric_limits<int>::max();
    mutable bool warned = false;
    int Get() const {
        const int v = engine::Prefs::GetInt(key, defaultValue);
        if (v >= minValue && v <= maxValue) return v;
        const int clamped = v < minValue ? minValue : maxValue;
        if (!warned) {
            warned = true;
            engine::Log::Warning("store: '" + key + "' holds " + std::to_string(v) +
                                 ", outside the game's range " + std::to_string(minValue) + " to " +
                                 std::to_string(maxValue) + "; it reads as " + std::to_string(clamped));
        }
        return clamped;
    }
    void Set(int value) const {
        engine::Prefs::SetInt(key, value);
        engine::Prefs::Save();
    }
};

// A stored float reads as its default when it is not a finite number (no
// balance the game can reach or show), with one warning.
struct StoredFloat {
    std::string key;
    float defaultValue = 0.0f;
    mutable bool warned = false;
    float Get() const {
        const float v = engine::Prefs::GetFloat(key, defaultValue);
        if (std::isfinite(v)) return v;
        if (!warned) {
            warned = true;
            engine::Log::Warning("store: '" + key + "' holds " + (std::isnan(v) ? "no number" : "infinity") +
                                 "; it reads as its default " +
                                 std::to_string(static_cast<int>(defaultValue)));
        }
        return defaultValue;
    }
    void Set(float value) const {
        engine::Prefs::SetFloat(key, value);
        engine::Prefs::Save();
    }
};

struct StoredFlag {
    std::string key;
    FlagRule rule = FlagRule::NonZeroIsTrue;
    int defaultValue = 0;
    bool Get() const {
        int v = engine::Prefs::GetInt(key, defaultValue);
        return rule == FlagRule::NonZeroIsTrue ? v != 0 : v == 1;
    }
    void Set(bool value) const {
        engine::Prefs::SetInt(key, value ? 1 : 0);
        engine::Prefs::Save();
    }
};

// The fixed keys of the saved progress and settings.
namespace StoreKeys {
inline constexpr std::string_view kCurrentLevel = "CurrentLevel";
inline constexpr std::string_view kCurrentMoney = "CurrentMoney";
inline constexpr std::string_view kCurrentManagerIndex = "CurrentManagerIndex";
inline constexpr std::string_view kIsSound = "IsSound";
inline constexpr std::string_view kIsHaptic = "IsHaptic";
inline constexpr std::string_view kIsTutorial1 = "IsTutorial_1";
// 1 once the ride speed bar's hint has shown (int, default 0).
inline constexpr std::string_view kIsRideBarHint = "IsRideBarHint";
inline constexpr std::string_view kIsPointsIdle2 = "IsPointsIdle_2";
// Prefixes joined directly to a scene object's name.
inline constexpr std::string_view kBuiltPrefix = "Built";
inline constexpr std::string_view kHasManagerPrefix = "hasManager";
inline constexpr std::string_view kCurrentSeatsPrefix = "CurrentSeats";
inline constexpr std::string_view kBuiltPart2Prefix = "BuiltPart2";
// 1 from the purchase of a ride with a chest until the chest is collected.
inline constexpr std::string_view kHasChestPrefix = "hasChest";
// Seats added to a ride by upgrades (int, default 0).
inline constexpr std::string_view kSeatUpgradesPrefix = "SeatUpgrades";
// A ride's level (int, default 1): each level above the first raised its fare.
inline constexpr std::string_view kRideLevelPrefix = "RideLevel";
// Dollars lying on a ride's cash pile, not collected yet (float, default 0).
inline constexpr std::string_view kPileMoneyPrefix = "PileMoney";
// Earnings while away: when the game was last seen running (int, seconds
// since 2020-01-01 00:00 UTC), the amount waiting to be collected (float,
// dollars) and each ride's timed managed cycle (float, seconds).
inline constexpr std::string_view kIdleLastSeen = "IdleLastSeen";
inline constexpr std::string_view kIdlePending = "IdlePending";
inline constexpr std::string_view kIdleCyclePrefix = "IdleCycle";
inline std::string Compose(std::string_view prefix, std::string_view objectName) {
    std::string k;
    k.reserve(prefix.size() + objectName.size());
    k.append(prefix);
    k.append(objectName);
    return k;
}
}  // namespace StoreKeys

// The ranges the stored whole numbers are read within: far beyond any park
// (a level per ride bought, a manager per ride, a ride's seats), and small
// enough that the game's sums on them (a bonus of up to $74 a level, a hire
// price of $35K a manager) stay inside 32 bits.
namespace StoreRanges {
inline constexpr int kMaxLevel = 10000;
inline constexpr int kMaxManagers = 10000;
inline constexpr int kMaxSeats = 10000;
inline constexpr int kMaxRideLevel = 10000;
}  // namespace StoreRanges

// The two player settings, read the same way by every owner that needs them.
namespace PlayerSettings {
// Vibration: on only when stored as 1.
inline StoredFlag IsHaptic() {
    return StoredFlag{std::string(StoreKeys::kIsHaptic), FlagRule::OneIsTrue, 1};
}
}  // namespace PlayerSettings
