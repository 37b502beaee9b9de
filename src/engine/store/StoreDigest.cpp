/*
 * Folds a set of settings into one 64-bit number that does not depend on the order they arrive in,
 * and prints such a number as text. Entries are sorted, then each one's key length, key, type and
 * value pass through Mix in that order.
 */
#include "store/StoreDigest.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine {

namespace {
// 64-bit FNV-1a: small, stable across machines and builds.
constexpr uint64_t kOffset = 14695981039346656037ull;
constexpr uint64_t kPrime = 1099511628211ull;

void Mix(uint64_t& h, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= kPrime;
    }
}
}  // namespace

uint64_t StoreDigest::Of(std::vector<StoreEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
    uint64_t h = kOffset;
    for (const StoreEntry& e : entries) {
        // The length goes in before the key so that where a key ends is part of the hash.
        const uint32_t length = static_cast<uint32_t>(e.key.size());
        Mix(h, &length, sizeof length);
        Mix(h, e.key.data(), e.key.size());
        const int32_t type = static_cast<int32_t>(e.type);
        Mix(h, &type, sizeof type);
        uint32_t bits = 0;
        if (e.type == StoreValueType::Int) {
            const int32_t value = e.intValue;
            std::memcpy(&bits, &value, sizeof bits);
        } else {
            // Hashed as raw bits, so 0.0 and -0.0 differ.
            std::memcpy(&bits, &e.floatValue, sizeof bits);
        }
        Mix(h, &bits, sizeof bits);
    }
    return h;
}

std::string StoreDigest::Hex(uint64_t digest) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

}  // namespace engine
