#pragma once
// A stable fingerprint of a run's end: the saved settings (every key and
// value), the keeper's and the visitors' positions rounded to a hundredth of
// a world unit, and each ride station's cycle state. Two runs that end the
// same give the same hash on every machine; it is shown as 16 hex digits.
#include <cstdint>
#include <string>
#include <vector>

#include "store/SettingsStore.h"

namespace engine {
class World;
}

class StateHash {
public:
    // Positions are rounded to this many world units before hashing.
    static constexpr double kPositionStep = 0.01;

    static uint64_t Compute(const engine::World& world, const std::vector<engine::StoreEntry>& stored);
    static std::string Hex(uint64_t hash);

private:
    // 64-bit FNV-1a.
    uint64_t value_ = 14695981039346656037ull;
    void Bytes(const void* data, size_t size);
    void Int(int64_t v) { Bytes(&v, sizeof v); }
    void Text(const std::string& s);
    void Position(double x, double y, double z);
};
