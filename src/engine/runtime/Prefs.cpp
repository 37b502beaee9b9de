/*
 * Routes preference access to an installed store, or to a built-in one that lives only in memory.
 * Store() makes that choice on each call, so Install takes effect at once for later calls. The
 * installed pointer, the fallback store and the save counter share one static state.
 */
#include "engine/runtime/Prefs.h"

#include <map>
#include <string>
#include <variant>

namespace engine {
namespace {
class MemoryStore final : public KeyValueStore {
public:
    int GetInt(std::string_view key, int defaultValue) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return defaultValue;
        // A value stored as the other type reads as the default: after SetFloat on a key, GetInt
        // ignores it though HasKey is true.
        const int* v = std::get_if<int>(&it->second);
        return v ? *v : defaultValue;
    }
    float GetFloat(std::string_view key, float defaultValue) const override {
        auto it = values_.find(key);
        if (it == values_.end()) return defaultValue;
        const float* v = std::get_if<float>(&it->second);
        return v ? *v : defaultValue;
    }
    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    void SetInt(std::string_view key, int value) override {
        values_.insert_or_assign(std::string(key), value);
    }
    void SetFloat(std::string_view key, float value) override {
        values_.insert_or_assign(std::string(key), value);
    }
    bool Save() override { return true; }

private:
    std::map<std::string, std::variant<int, float>, std::less<>> values_;
};

struct PrefsState {
    MemoryStore memory;
    KeyValueStore* installed = nullptr;
    uint64_t saveCalls = 0;
};
PrefsState& State() {
    static PrefsState s;
    return s;
}
}  // namespace

KeyValueStore& Prefs::Store() {
    PrefsState& s = State();
    return s.installed ? *s.installed : s.memory;
}

// The store is not owned here and must outlive its use; null brings back the memory store, with
// whatever it held before.
void Prefs::Install(KeyValueStore* store) {
    State().installed = store;
}

bool Prefs::Save() {
    // Counted before the attempt, so failed saves count too.
    State().saveCalls++;
    return Store().Save();
}

uint64_t Prefs::SaveCalls() {
    return State().saveCalls;
}

std::unique_ptr<KeyValueStore> Prefs::MakeMemoryStore() {
    return std::make_unique<MemoryStore>();
}

}  // namespace engine
