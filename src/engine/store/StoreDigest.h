#pragma once
// A fingerprint of saved settings: every key with its type and value, in key
// order. The program prints it beside each save it makes, and the trial tools
// compute it again from the file, so a save that was reported can be checked
// value by value after a crash or a restart.
#include <cstdint>
#include <string>
#include <vector>

#include "store/SettingsStore.h"

namespace engine {

class StoreDigest {
public:
    // Entries in any order; they are hashed sorted by key.
    static uint64_t Of(std::vector<StoreEntry> entries);
    // 16 lower-case hex digits.
    static std::string Hex(uint64_t digest);
};

}  // namespace engine
