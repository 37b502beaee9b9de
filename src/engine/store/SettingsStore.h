#pragma once
// The key-value settings store: the player's progress and settings as a flat
// map from text keys to 32-bit integers or floats, plus an append-only table
// of service events (analytics, haptics, review) kept beside them.
//
// Storage is one SQLite file, "<directory>/settings.db", in WAL mode with full
// fsync on commit. Reads come from an in-memory mirror loaded at open, so a
// read costs one hash lookup and never allocates. Writes change the mirror and
// are written to disk by Save(), one transaction for everything changed since
// the previous save.
//
// The store never stops the game: a file that cannot be opened, is locked, is
// damaged or sits on a full disk is reported once and the store carries on
// from memory. A file that can be read but not written (a read-only or full
// volume) is read, so play goes on from its values with saving off. A
// damaged file is renamed aside (never deleted) and a fresh one is made in
// its place. The write-ahead log beside the file is kept to a few hundred KiB.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/runtime/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Values as stored in the "type" column of the settings table.
enum class StoreValueType : int { Int = 1, Float = 2 };

// One stored setting, for state dumps. Only the field of `type` is meaningful.
struct StoreEntry {
    std::string key;
    StoreValueType type = StoreValueType::Int;
    int intValue = 0;
    float floatValue = 0.0f;
};

// One row of the event table. Ids grow with every event written, across
// sessions of the same file; the file hands them out when a save writes the
// events, so an event not yet saved has a provisional one.
struct StoredEvent {
    int64_t id = 0;
    std::string kind;
    std::string name;
    std::string payload;  // JSON text as given by the caller
};

class SettingsStore {
public:
    // File name inside the store's directory.
    static constexpr std::string_view kFileName = "settings.db";
    // Row of the `meta` table holding the number of durable saves, written in
    // the same transaction as the values it counts.
    static constexpr std::string_view kSaveCountKey = "save_count";
    // Events waiting for a save beyond this many are dropped (and reported
    // once), so a store that can no longer write cannot grow without bound.
    static constexpr size_t kMaxPendingEvents = 10000;
    // The file keeps the newest this many events: a save that writes events
    // past it drops the oldest in the same transaction, so the file (and the
    // check it gets at every start) stays small however long the game is played.
    static constexpr int64_t kMaxStoredEvents = 10000;

    // Opens or creates "<directory>/settings.db", creating the directory if
    // needed. An empty directory means a memory-only store. Never fails: on
    // any problem one warning names the file and the cause and the returned
    // store works from memory (IsPersistent() is false).
    static std::unique_ptr<SettingsStore> Open(const std::string& directory);

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // True when saves reach a file on disk.
    bool IsPersistent() const { return persistent_; }
    // Full path of the database file; empty for a memory-only store.
    const std::string& FilePath() const { return filePath_; }
    // Where a damaged file found at Open was moved (kept for a look); empty
    // when the file was sound or absent.
    const std::string& MovedAsideTo() const { return movedAsideTo_; }

    // A key that is absent, or stored with the other type, reads as the
    // default; the first read of a key stored with the other type warns once,
    // naming the key (the file was written by something else than the game).
    int GetInt(std::string_view key, int defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    bool HasKey(std::string_view key) const;
    // A write replaces the key's value and type; it reaches disk with Save().
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);

    // Writes every change since the last successful save, and the pending
    // events, in one transaction. Succeeds only when all of it is durably on
    // disk; a memory-only store fails, saying so. With nothing to write it
    // succeeds at once (everything is already on disk). A failure names the
    // file and the cause; the values stay in memory and the next Save()
    // tries again; each distinct cause is warned about once in the log.
    Status Save();
    // True when values changed since the last save that reached the disk
    // (a save failed, or none was made since).
    bool HasUnsavedValues() const { return !dirty_.empty(); }
    // Number of durable saves made to this file, over all sessions (it is
    // stored in the file by each save).
    uint64_t SaveCount() const { return saveCount_; }

    // Every setting, sorted by key.
    std::vector<StoreEntry> Entries() const;

    // Appends an event. It is written with the next Save() (or when the store
    // closes), not in a transaction of its own: events are frequent, and one
    // fsync per event would cost more than the event is worth.
    void AppendEvent(std::string_view kind, std::string_view name, std::string_view payloadJson);
    // Every event kept, stored and pending, in the order appended.
    std::vector<StoredEvent> Events() const;
    // How many events Events() would return, without reading them.
    size_t EventCount() const;

private:
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Slot {
        StoreValueType type = StoreValueType::Int;
        bool dirty = false;
        int intValue = 0;
        float floatValue = 0.0f;
    };
    using ValueMap = std::unordered_map<std::string, Slot, StringHash, std::equal_to<>>;

    // ReadWrite: the file the store saves to. ReadOnly and Immutable only
    // read its values (the connection is closed after); Immutable reads a
    // file without its log's shared-memory index, for volumes where SQLite
    // cannot make one.
    enum class OpenMode { ReadWrite, ReadOnly, Immutable };

    SettingsStore() = default;
    // Opens the file at filePath_ and reads it; on failure returns the reason,
    // sets `code` to the SQLite result code and leaves no connection open.
    // `damaged` tells whether the file itself is bad.
    std::string OpenFile(OpenMode mode, bool& damaged, int& code);
    // Reads the values of a file that cannot be opened for writing; true
    // when they were read.
    bool ReadOnlyLoad();
    // Reads values, save count and last event id; on failure returns the
    // reason and sets `code` to the SQLite result code.
    std::string LoadFromDatabase(int& code);
    std::string LayoutError(int& code);
    bool PrepareStatements(bool countSaves);
    void FinalizeStatements();
    void CloseDatabase();
    bool OpenMemoryDatabase();
    Slot& SlotFor(std::string_view key);
    // Runs the save transaction; returns the reason on failure (with the
    // SQLite result code in `code`), empty on success.
    std::string WriteTransaction(int& code);
    void ReportSaveFailure(const std::string& cause);
    // Why a store that keeps its values in memory did not save.
    Status NotSaving() const;
    void ReportTypeMismatch(std::string_view key, StoreValueType stored) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsertValue_ = nullptr;
    sqlite3_stmt* insertEvent_ = nullptr;
    sqlite3_stmt* trimEvents_ = nullptr;
    sqlite3_stmt* writeSaveCount_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;

    std::string filePath_;
    std::string movedAsideTo_;
    bool persistent_ = false;
    uint64_t saveCount_ = 0;

    ValueMap values_;
    // Entries changed since the last save; node pointers of an unordered_map
    // stay valid while the map grows.
    std::vector<ValueMap::value_type*> dirty_;
    std::vector<StoredEvent> pendingEvents_;
    int64_t nextEventId_ = 1;
    // Event ids above this at open are renumbered (RenumberEvents), far
    // below the point where the next id would not exist.
    static constexpr int64_t kRenumberEventsAbove = int64_t{1} << 62;
    static int64_t NextIdAfter(int64_t lastId);
    void RenumberEvents();
    size_t droppedEvents_ = 0;
    std::set<std::string> reportedSaveFailures_;
    // Keys read with the other type than stored, warned about once each.
    mutable std::set<std::string, std::less<>> reportedTypeMismatches_;
};

}  // namespace engine
