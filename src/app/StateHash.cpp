/*
 * Folds the stored entries, then the keeper, the visitors and the rides into one running 64-bit
 * value, and prints such a value as hex. Everything hashed passes through Bytes, where each step
 * builds on the one before, so the sections, their fields and the objects within them must keep
 * their order for hashes to stay comparable.
 */
#include "app/StateHash.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/StoredProperty.h"
#include "engine/runtime/GameObject.h"
#include "engine/runtime/Transform.h"
#include "engine/runtime/World.h"
#include "rides/RideManager.h"
#include "visitors/ParkUser.h"

void StateHash::Bytes(const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        value_ ^= p[i];
        value_ *= 1099511628211ull;
    }
}

void StateHash::Text(const std::string& s) {
    // The length goes first so that neighbouring texts cannot run together: "ab", "c" and "a",
    // "bc" feed different bytes.
    Int(static_cast<int64_t>(s.size()));
    Bytes(s.data(), s.size());
}

void StateHash::Position(double x, double y, double z) {
    // Rounds to the nearest step, so 1.234 becomes 123 and 1.236 becomes 124.
    for (double v : {x, y, z}) Int(static_cast<int64_t>(std::llround(v / kPositionStep)));
}

uint64_t StateHash::Compute(const engine::World& world, const std::vector<engine::StoreEntry>& stored) {
    StateHash h;
    // Entries come sorted by key, so the order does not depend on the store.
    for (const engine::StoreEntry& e : stored) {
        // When the game was last seen is a reading of the calendar clock,
        // not of the game: two runs that play alike differ in it.
        if (e.key == StoreKeys::kIdleLastSeen) continue;
        h.Text(e.key);
        h.Int(static_cast<int>(e.type));
        if (e.type == engine::StoreValueType::Float) {
            uint32_t bits = 0;
            // Takes the float's exact bits, without the rounding positions get, so 0.0 and -0.0
            // count as different.
            std::memcpy(&bits, &e.floatValue, sizeof bits);
            h.Int(bits);
        } else {
            h.Int(e.intValue);
        }
    }
    for (engine::GameObject* keeper : world.FindGameObjectsWithTag("Player")) {
        engine::Vector3 p = keeper->GetTransform().Position();
        h.Text("keeper");
        h.Position(p.x, p.y, p.z);
    }
    for (const ParkUser* user : world.FindObjectsOfType<ParkUser>(true)) {
        const engine::GameObject& go = user->GetGameObject();
        engine::Vector3 p = go.GetTransform().Position();
        h.Text("visitor");
        h.Int(go.ActiveInHierarchy() ? 1 : 0);
        h.Int(static_cast<int>(user->getState()));
        h.Position(p.x, p.y, p.z);
    }
    for (const RideManager* ride : world.FindObjectsOfType<RideManager>(true)) {
        h.Text(ride->GetGameObject().Name());
        h.Int(ride->rideStart ? 1 : 0);
        h.Int(ride->occupiedSeats);
        h.Int(static_cast<int64_t>(ride->rideUsers.size()));
    }
    return h.value_;
}

std::string StateHash::Hex(uint64_t hash) {
    // Sixteen digits and the terminating null need 17 bytes. Leading zeros are kept: 255 gives
    // 00000000000000ff.
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}
