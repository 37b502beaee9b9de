#pragma once
// The key-value settings store as game code sees it: integer and float
// values under text keys, read with a default, and an explicit save. The
// backing store (SQLite on disk, or memory) is installed by the program;
// without one, values live in memory.
#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    virtual int GetInt(std::string_view key, int defaultValue) const = 0;
    virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    // Durable once it returns true.
    virtual bool Save() = 0;
};

class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0) {
        return Store().GetInt(key, defaultValue);
    }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) {
        return Store().GetFloat(key, defaultValue);
    }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static bool Save();
    static uint64_t SaveCalls();

    static KeyValueStore& Store();
    // Installs the store (not owned; must outlive its use). Null restores
    // the in-memory store.
    static void Install(KeyValueStore* store);
    // A fresh in-memory store (tests, and play when no file can be used).
    static std::unique_ptr<KeyValueStore> MakeMemoryStore();
};

}  // namespace engine
