#include "store/SettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/runtime/Log.h"

namespace engine {

namespace {

void Warn(const std::string& message) {
    Log::Warning(message);
}
void Info(const std::string& message) {
    Log::Info(message);
}

// How long a connection waits for another one to release its lock, in
// milliseconds. Only another copy of the game would hold one; it keeps locks
// for a few milliseconds per save.
constexpr int kBusyTimeoutMs = 100;

// The write-ahead log is folded back into the file once it holds this many
// pages (4 KiB each), and is cut back to kWalKeepBytes after each fold, so
// the store needs about its own size again on disk, not the 4 MiB SQLite
// lets a log grow to by default (saves come a few a second, most of a page each).
constexpr int kWalCheckpointPages = 64;
constexpr int kWalKeepBytes = 256 * 1024;
// A volume with less free space than this is called full when a file cannot
// be opened for writing.
constexpr unsigned long long kFullDiskBytes = 64ULL * 1024;

constexpr const char* kSchemaSql =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY, type INTEGER, value);"
    "CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER);"
    "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, kind TEXT, name TEXT, payload TEXT);";
constexpr const char* kUpsertValueSql =
    "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
// The file gives each event the next free id when it is written, so a second
// program writing the same file can never make two events share one.
constexpr const char* kInsertEventSql = "INSERT INTO events(kind, name, payload) VALUES(?1, ?2, ?3)";
constexpr const char* kTrimEventsSql = "DELETE FROM events WHERE id <= ?1";
constexpr const char* kWriteSaveCountSql =
    "INSERT INTO meta(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";

// Whether a failure to open and read the file says its content is bad. The
// causes that are not the file's fault are few: it is out of reach (cannot
// be opened, read or written where it is, or is locked by another program),
// the disk is full, or the program is short of memory. SQLite words damage
// in many ways besides "malformed" and "not a database": a length read from
// scribbled bytes is "string or blob too big", a scribbled schema can give a
// plain SQL error or a type mismatch. All of them are damage.
bool IsDamage(int code) {
    switch (code & 0xff) {
        case SQLITE_OK:
        case SQLITE_PERM:
        case SQLITE_ABORT:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_INTERRUPT:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_MISUSE:
        case SQLITE_NOLFS:
        case SQLITE_AUTH:
            return false;
        default:
            return true;
    }
}

// The cause of a failure in words a player can act on, then SQLite's own.
std::string Describe(sqlite3* db, int code) {
    const char* detail = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    std::string text = detail != nullptr ? detail : "unknown error";
    const char* general = sqlite3_errstr(code);
    if (general != nullptr && text != general) text += std::string(" (") + general + ")";
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "the file is locked by another program: " + text;
        case SQLITE_FULL:
            return "the disk is full: " + text;
        case SQLITE_IOERR:
            return "the disk reported an input/output error: " + text;
        case SQLITE_CANTOPEN:
            return "the file cannot be opened: " + text;
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return "the file cannot be written: " + text;
        default:
            return text;
    }
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (text == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

bool BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
           SQLITE_OK;
}

// Steps a statement that returns no rows and resets it; returns the result code.
int Run(sqlite3_stmt* statement) {
    int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    return code == SQLITE_DONE || code == SQLITE_ROW ? SQLITE_OK : code;
}

std::string LocalTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Renames a damaged database and its WAL/shared-memory companions to
// "<file>.corrupt-YYYYMMDD-HHMMSS" (plus "-wal"/"-shm"), choosing a free
// name. A stale WAL left beside a fresh file would be replayed into it, so a
// companion that cannot be moved counts as a failure too.
std::string MoveAside(const std::filesystem::path& file, std::string& movedTo) {
    namespace fs = std::filesystem;
    const std::string base = file.string() + ".corrupt-" + LocalTimeStamp();
    std::string target = base;
    std::error_code ec;
    for (int n = 1;
         fs::exists(target, ec) || fs::exists(target + "-wal", ec) || fs::exists(target + "-shm", ec); ++n) {
        target = base + "-" + std::to_string(n);
    }
    fs::rename(file, target, ec);
    if (ec) return "cannot rename it: " + ec.message();
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path companion = file.string() + suffix;
        if (!fs::exists(companion, ec)) continue;
        fs::rename(companion, target + suffix, ec);
        if (ec) return "cannot rename '" + companion.string() + "': " + ec.message();
    }
    movedTo = target;
    return {};
}

// True when the file exists with content that does not start like a
// database. Checked before SQLite opens it, because closing a connection to
// such a file removes the write-ahead log beside it, which should be kept
// with the file for a look.
bool HasForeignHeader(const std::filesystem::path& file) {
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its terminating zero
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) return false;
    char header[sizeof kMagic] = {};
    const size_t got = std::fread(header, 1, sizeof header, in);
    std::fclose(in);
    return got > 0 && (got < sizeof header || std::memcmp(header, kMagic, sizeof kMagic) != 0);
}

// What kind of file a path holds when it is not a regular file ("a named
// pipe"); empty for a regular file or no file at all. Links are followed.
std::string SpecialFileKind(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return {};
    if (S_ISDIR(info.st_mode)) return "a directory";
    if (S_ISFIFO(info.st_mode)) return "a named pipe";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    return "not a regular file";
}

// Why a file SQLite could not open for writing cannot be written, in the
// player's words: the volume, the space on it or the file's rights; the
// SQLite cause when none of these is it.
std::string WhyUnwritable(const std::filesystem::path& file, const std::string& sqliteCause) {
    const std::filesystem::path dir = file.parent_path().empty() ? "." : file.parent_path();
    struct statvfs volume {};
    if (::statvfs(dir.c_str(), &volume) == 0) {
        if ((volume.f_flag & ST_RDONLY) != 0) return "the volume holding it is read-only";
        if (static_cast<unsigned long long>(volume.f_bavail) * volume.f_frsize < kFullDiskBytes)
            return "the disk is full";
    }
    std::error_code ec;
    auto denied = [](const std::filesystem::path& path) {
        return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
    };
    if (std::filesystem::exists(file, ec) && denied(file)) return "there is no permission to write it";
    // Its log and index are made beside it.
    if (denied(dir)) return "there is no permission to write in '" + dir.string() + "'";
    return sqliteCause;
}

// A file name as an SQLite URI path: everything but letters, digits and
// "/-._~" percent-encoded.
std::string UriPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& directory) {
    namespace fs = std::filesystem;
    std::unique_ptr<SettingsStore> store(new SettingsStore());
    if (directory.empty()) {
        store->OpenMemoryDatabase();
        return store;
    }
    const fs::path dir(directory);
    const fs::path file = dir / kFileName;
    store->filePath_ = file.string();
    const std::string prefix = "store: cannot use settings file '" + store->filePath_ + "': ";
    const std::string memoryOnly = "; settings are kept in memory only and will not survive a restart";

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
        Warn(prefix + "cannot create directory '" + dir.string() + "': " + ec.message() + memoryOnly);
        store->OpenMemoryDatabase();
        return store;
    }

    // A pipe or a device where the file or its log should be would block the
    // game or take its saves; it is nothing of ours to move aside either.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const fs::path path = file.string() + suffix;
        if (std::string kind = SpecialFileKind(path); !kind.empty()) {
            std::string why = prefix;
            why.append("'").append(path.string()).append("' is ").append(kind);
            Warn(why.append(", not a regular file").append(memoryOnly));
            store->OpenMemoryDatabase();
            return store;
        }
    }

    bool damaged = true;
    int code = SQLITE_NOTADB;
    std::string cause = "file is not a database";
    if (!HasForeignHeader(file)) cause = store->OpenFile(OpenMode::ReadWrite, damaged, code);
    if (cause.empty()) {
        store->persistent_ = true;
        return store;
    }
    if (!damaged) {
        // A file that cannot be written (a read-only or full volume, no
        // permission) is still read, so the player plays on from their
        // progress; only saving is off.
        const int primary = code & 0xff;
        const bool unwritable = primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY ||
                                primary == SQLITE_PERM || primary == SQLITE_IOERR || primary == SQLITE_FULL;
        if (unwritable && store->ReadOnlyLoad()) {
            Warn("store: saving is off this session: settings file '" + store->filePath_ +
                 "' cannot be written (" + WhyUnwritable(file, cause) +
                 "); the game plays on from the progress in it, and changes are kept in memory only");
            store->OpenMemoryDatabase();
            return store;
        }
        Warn(prefix + (unwritable ? WhyUnwritable(file, cause) : cause) + memoryOnly);
        store->OpenMemoryDatabase();
        return store;
    }

    std::string movedTo;
    std::string moveError = MoveAside(file, movedTo);
    if (!moveError.empty()) {
        Warn(prefix + "the file is damaged (" + cause + ") and " + moveError + memoryOnly);
        store->OpenMemoryDatabase();
        return store;
    }
    store->movedAsideTo_ = movedTo;
    bool damagedAgain = false;
    std::string freshCause = store->OpenFile(OpenMode::ReadWrite, damagedAgain, code);
    if (freshCause.empty()) {
        Warn("store: settings file '" + store->filePath_ + "' was damaged (" + cause + "); moved it to '" +
             movedTo + "' and started a fresh one");
        store->persistent_ = true;
        return store;
    }
    Warn(prefix + "the file was damaged (" + cause + ") and moved to '" + movedTo +
         "', but a fresh one cannot be made: " + freshCause + memoryOnly);
    store->OpenMemoryDatabase();
    return store;
}

SettingsStore::~SettingsStore() {
    // Events are written with saves; make sure the last ones are not lost.
    // A failure is warned about by Save itself.
    if (persistent_ && (!dirty_.empty() || !pendingEvents_.empty())) (void)Save();
    CloseDatabase();
}

bool SettingsStore::ReadOnlyLoad() {
    bool damaged = false;
    int code = SQLITE_OK;
    if (OpenFile(OpenMode::ReadOnly, damaged, code).empty()) return true;
    // Reading a log-mode file needs its shared-memory index, which a
    // read-only or full volume may not let SQLite make. With no log beside
    // the file (or an empty one) the file alone holds every save, and can be
    // read as a file that nothing changes.
    std::error_code ec;
    const std::filesystem::path wal = filePath_ + "-wal";
    if (!damaged && (!std::filesystem::exists(wal, ec) || std::filesystem::file_size(wal, ec) == 0))
        return OpenFile(OpenMode::Immutable, damaged, code).empty();
    return false;
}

std::string SettingsStore::OpenFile(OpenMode mode, bool& damaged, int& code) {
    damaged = false;
    auto fail = [&](int failed, std::string cause) {
        code = failed;
        damaged = IsDamage(failed);
        // Nothing read from a file that failed to open is trusted.
        values_.clear();
        saveCount_ = 0;
        nextEventId_ = 1;
        CloseDatabase();
        return cause;
    };

    if (mode == OpenMode::ReadWrite) {
        code = sqlite3_open_v2(filePath_.c_str(), &db_,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    } else if (mode == OpenMode::ReadOnly) {
        code = sqlite3_open_v2(filePath_.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    } else {
        code = sqlite3_open_v2((UriPath(filePath_) + "?immutable=1").c_str(), &db_,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    if (code != SQLITE_OK) return fail(code, Describe(db_, code));
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);

    if (mode == OpenMode::ReadWrite) {
        // The first statement reads the file header, so this is where a file
        // of garbage shows itself.
        for (const std::string& pragma :
             {std::string("PRAGMA journal_mode=WAL"), std::string("PRAGMA synchronous=FULL"),
              "PRAGMA wal_autocheckpoint=" + std::to_string(kWalCheckpointPages),
              "PRAGMA journal_size_limit=" + std::to_string(kWalKeepBytes)}) {
            code = sqlite3_exec(db_, pragma.c_str(), nullptr, nullptr, nullptr);
            if (code != SQLITE_OK) return fail(code, Describe(db_, code));
        }
    }

    // A truncated or scribbled file can have a sound header; a quick check
    // walks every page (the file is a few pages long).
    sqlite3_stmt* check = nullptr;
    code = sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (code != SQLITE_OK) return fail(code, Describe(db_, code));
    code = sqlite3_step(check);
    std::string verdict = code == SQLITE_ROW ? ColumnText(check, 0) : std::string();
    sqlite3_finalize(check);
    if (code != SQLITE_ROW) return fail(code, Describe(db_, code));
    if (verdict != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + verdict);

    const bool readOnly = mode != OpenMode::ReadWrite || sqlite3_db_readonly(db_, "main") == 1;
    if (!readOnly) {
        // The tables come in one transaction: a start killed part way leaves
        // all of them or none, never a file with some.
        code = sqlite3_exec(db_, (std::string("BEGIN IMMEDIATE;") + kSchemaSql + "COMMIT;").c_str(), nullptr,
                            nullptr, nullptr);
        if (code != SQLITE_OK) {
            if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(code, Describe(db_, code));
        }
    }

    std::string loadError = LoadFromDatabase(code);
    // A read-only file without our tables is nothing to move aside.
    if (!loadError.empty())
        return readOnly ? fail(SQLITE_READONLY, "the file is read-only") : fail(code, loadError);
    if (mode != OpenMode::ReadWrite) {
        CloseDatabase();
        return {};
    }
    if (readOnly) {
        // Opened, but SQLite will not write it (its rights forbid it): read
        // again as read-only, the way every unwritable file is.
        values_.clear();
        CloseDatabase();
        code = SQLITE_READONLY;
        return "the file is read-only";
    }
    if (nextEventId_ > kRenumberEventsAbove) RenumberEvents();
    code = SQLITE_OK;
    return {};
}

int64_t SettingsStore::NextIdAfter(int64_t lastId) {
    // The largest id cannot be followed: that file is renumbered at open.
    return lastId < INT64_MAX ? lastId + 1 : INT64_MAX;
}

void SettingsStore::RenumberEvents() {
    // Ids near the 64-bit limit (a tampered file) leave SQLite no next id
    // but a random one, and trimming the oldest events by id would then cut
    // the table to a handful: the events are numbered 1, 2, ... again, in
    // their order, in one transaction.
    constexpr const char* kRenumberSql =
        "BEGIN IMMEDIATE;"
        "CREATE TEMP TABLE renumbered AS SELECT kind, name, payload FROM events ORDER BY id;"
        "DELETE FROM events;"
        "INSERT INTO events(id, kind, name, payload) SELECT rowid, kind, name, payload FROM renumbered;"
        "DROP TABLE temp.renumbered;"
        "COMMIT;";
    char* error = nullptr;
    if (sqlite3_exec(db_, kRenumberSql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string cause = error != nullptr ? error : "unknown error";
        sqlite3_free(error);
        if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "DROP TABLE IF EXISTS temp.renumbered", nullptr, nullptr, nullptr);
        Warn("store: the event ids in '" + filePath_ +
             "' come near the largest number and cannot be renumbered (" + cause +
             "); new events are not kept");
        return;
    }
    sqlite3_stmt* last = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT COALESCE(MAX(id), 0) FROM events", -1, &last, nullptr) == SQLITE_OK &&
        sqlite3_step(last) == SQLITE_ROW)
        nextEventId_ = NextIdAfter(sqlite3_column_int64(last, 0));
    sqlite3_finalize(last);
    Info("store: the event ids in '" + filePath_ + "' came near the largest number; renumbered from 1");
}

bool SettingsStore::PrepareStatements(bool countSaves) {
    auto prepare = [&](const char* sql, sqlite3_stmt** statement) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK;
    };
    bool ok = prepare(kUpsertValueSql, &upsertValue_) && prepare(kInsertEventSql, &insertEvent_) &&
              prepare(kTrimEventsSql, &trimEvents_) &&
              (!countSaves || prepare(kWriteSaveCountSql, &writeSaveCount_)) &&
              prepare("BEGIN IMMEDIATE", &begin_) && prepare("COMMIT", &commit_) &&
              prepare("ROLLBACK", &rollback_);
    if (!ok) FinalizeStatements();
    return ok;
}

std::string SettingsStore::LayoutError(int& code) {
    // A plain SQL error here means tables without the columns or keys the
    // store needs: not a settings file of ours. That counts as damage, so the
    // file is kept aside for a look rather than used or overwritten.
    code = sqlite3_extended_errcode(db_);
    std::string cause = Describe(db_, code);
    if ((code & 0xff) == SQLITE_ERROR) {
        code = SQLITE_CORRUPT;
        cause = "unexpected table layout: " + cause;
    }
    return cause;
}

std::string SettingsStore::LoadFromDatabase(int& code) {
    // Statements are prepared first, which also checks the table layout.
    if (!PrepareStatements(true)) return LayoutError(code);

    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, type, value FROM settings", -1, &select, nullptr) != SQLITE_OK) {
        return LayoutError(code);
    }
    size_t badValues = 0;
    std::string firstBadKey;
    while ((code = sqlite3_step(select)) == SQLITE_ROW) {
        if (sqlite3_column_type(select, 0) != SQLITE_TEXT) {
            ++badValues;
            continue;
        }
        std::string key = ColumnText(select, 0);
        Slot slot;
        bool good = false;
        if (sqlite3_column_type(select, 1) == SQLITE_INTEGER) {
            const sqlite3_int64 type = sqlite3_column_int64(select, 1);
            const int valueType = sqlite3_column_type(select, 2);
            if (type == static_cast<int>(StoreValueType::Int) && valueType == SQLITE_INTEGER) {
                const sqlite3_int64 value = sqlite3_column_int64(select, 2);
                if (value >= INT_MIN && value <= INT_MAX) {
                    slot.type = StoreValueType::Int;
                    slot.intValue = static_cast<int>(value);
                    good = true;
                }
            } else if (type == static_cast<int>(StoreValueType::Float) && valueType == SQLITE_FLOAT) {
                const double value = sqlite3_column_double(select, 2);
                if (std::isinf(value) || std::fabs(value) <= FLT_MAX) {
                    slot.type = StoreValueType::Float;
                    slot.floatValue = static_cast<float>(value);
                    good = true;
                }
            }
        }
        if (!good) {
            if (badValues++ == 0) firstBadKey = key;
            continue;
        }
        values_.insert_or_assign(std::move(key), slot);
    }
    sqlite3_finalize(select);
    if (code != SQLITE_DONE) return Describe(db_, code);

    sqlite3_stmt* meta = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key = ?1", -1, &meta, nullptr) != SQLITE_OK) {
        return LayoutError(code);
    }
    BindText(meta, 1, kSaveCountKey);
    if (sqlite3_step(meta) == SQLITE_ROW && sqlite3_column_type(meta, 0) == SQLITE_INTEGER) {
        saveCount_ = static_cast<uint64_t>(std::max<sqlite3_int64>(0, sqlite3_column_int64(meta, 0)));
    }
    sqlite3_finalize(meta);

    sqlite3_stmt* lastEvent = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT COALESCE(MAX(id), 0) FROM events", -1, &lastEvent, nullptr) !=
        SQLITE_OK) {
        return LayoutError(code);
    }
    if (sqlite3_step(lastEvent) == SQLITE_ROW) nextEventId_ = NextIdAfter(sqlite3_column_int64(lastEvent, 0));
    sqlite3_finalize(lastEvent);

    if (badValues > 0) {
        Warn("store: " + std::to_string(badValues) + " stored value(s) in '" + filePath_ +
             "' have an unexpected type or value and read as their defaults (first key: '" + firstBadKey +
             "')");
    }
    code = SQLITE_OK;
    return {};
}

void SettingsStore::FinalizeStatements() {
    for (sqlite3_stmt** statement :
         {&upsertValue_, &insertEvent_, &trimEvents_, &writeSaveCount_, &begin_, &commit_, &rollback_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
}

void SettingsStore::CloseDatabase() {
    FinalizeStatements();
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool SettingsStore::OpenMemoryDatabase() {
    // The same schema in memory keeps every operation working, events
    // included; nothing of it reaches disk.
    persistent_ = false;
    CloseDatabase();
    if (sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        sqlite3_exec(db_, kSchemaSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        CloseDatabase();
        return false;
    }
    // No save counter: nothing here is ever durable.
    if (!PrepareStatements(false)) {
        CloseDatabase();
        return false;
    }
    return true;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (it->second.type == StoreValueType::Int) return it->second.intValue;
    ReportTypeMismatch(key, it->second.type);
    return defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (it->second.type == StoreValueType::Float) return it->second.floatValue;
    ReportTypeMismatch(key, it->second.type);
    return defaultValue;
}

void SettingsStore::ReportTypeMismatch(std::string_view key, StoreValueType stored) const {
    if (reportedTypeMismatches_.find(key) != reportedTypeMismatches_.end()) return;
    reportedTypeMismatches_.emplace(key);
    const bool isInt = stored == StoreValueType::Int;
    Warn("store: '" + std::string(key) + "' in '" + (filePath_.empty() ? std::string("memory") : filePath_) +
         "' is stored as " + (isInt ? "an integer" : "a float") + " but read as " +
         (isInt ? "a float" : "an integer") + "; it reads as its default until the game writes it");
}

bool SettingsStore::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

SettingsStore::Slot& SettingsStore::SlotFor(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Slot{}).first;
    if (!it->second.dirty) {
        it->second.dirty = true;
        dirty_.push_back(&*it);
    }
    return it->second;
}

void SettingsStore::SetInt(std::string_view key, int value) {
    Slot& slot = SlotFor(key);
    slot.type = StoreValueType::Int;
    slot.intValue = value;
}

void SettingsStore::SetFloat(std::string_view key, float value) {
    Slot& slot = SlotFor(key);
    slot.type = StoreValueType::Float;
    slot.floatValue = value;
}

std::string SettingsStore::WriteTransaction(int& code) {
    code = Run(begin_);
    if (code != SQLITE_OK) return Describe(db_, code);
    auto abandon = [&](int failed) {
        code = failed;
        std::string cause = Describe(db_, failed);
        if (sqlite3_get_autocommit(db_) == 0) Run(rollback_);
        return cause;
    };
    for (const ValueMap::value_type* entry : dirty_) {
        const Slot& slot = entry->second;
        BindText(upsertValue_, 1, entry->first);
        sqlite3_bind_int(upsertValue_, 2, static_cast<int>(slot.type));
        if (slot.type == StoreValueType::Int) {
            sqlite3_bind_int(upsertValue_, 3, slot.intValue);
        } else {
            sqlite3_bind_double(upsertValue_, 3, static_cast<double>(slot.floatValue));
        }
        if ((code = Run(upsertValue_)) != SQLITE_OK) return abandon(code);
    }
    for (const StoredEvent& event : pendingEvents_) {
        BindText(insertEvent_, 1, event.kind);
        BindText(insertEvent_, 2, event.name);
        BindText(insertEvent_, 3, event.payload);
        if ((code = Run(insertEvent_)) != SQLITE_OK) return abandon(code);
    }
    const sqlite3_int64 lastEventId = pendingEvents_.empty() ? 0 : sqlite3_last_insert_rowid(db_);
    if (lastEventId > kMaxStoredEvents) {
        sqlite3_bind_int64(trimEvents_, 1, lastEventId - kMaxStoredEvents);
        if ((code = Run(trimEvents_)) != SQLITE_OK) return abandon(code);
    }
    if (writeSaveCount_ != nullptr) {
        BindText(writeSaveCount_, 1, kSaveCountKey);
        sqlite3_bind_int64(writeSaveCount_, 2, static_cast<sqlite3_int64>(saveCount_) + 1);
        if ((code = Run(writeSaveCount_)) != SQLITE_OK) return abandon(code);
    }
    // With WAL and synchronous=FULL the commit returns after the log is synced.
    if ((code = Run(commit_)) != SQLITE_OK) return abandon(code);
    if (lastEventId > 0) nextEventId_ = lastEventId + 1;
    return {};
}

Status SettingsStore::Save() {
    if (db_ == nullptr) return NotSaving();
    if (dirty_.empty() && pendingEvents_.empty()) return persistent_ ? Status() : NotSaving();
    int code = SQLITE_OK;
    std::string cause = WriteTransaction(code);
    if (!cause.empty() && persistent_ && (code & 0xff) == SQLITE_FULL) {
        // The log may be what fills the disk: fold it into the file and cut
        // it to nothing, then try once more with the space that frees.
        if (sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK)
            cause = WriteTransaction(code);
    }
    if (!cause.empty()) {
        if (!persistent_) return NotSaving();
        ReportSaveFailure(cause);
        return Status::Fail("could not save settings to '" + filePath_ + "': " + cause);
    }
    for (ValueMap::value_type* entry : dirty_) entry->second.dirty = false;
    dirty_.clear();
    pendingEvents_.clear();
    droppedEvents_ = 0;
    if (!persistent_) return NotSaving();
    ++saveCount_;
    if (!reportedSaveFailures_.empty()) {
        reportedSaveFailures_.clear();
        Info("store: saving to '" + filePath_ + "' works again");
    }
    return {};
}

Status SettingsStore::NotSaving() const {
    if (filePath_.empty()) return Status::Fail("the settings are kept in memory only");
    return Status::Fail("saving to '" + filePath_ + "' is off; the settings are kept in memory");
}

void SettingsStore::ReportSaveFailure(const std::string& cause) {
    if (!reportedSaveFailures_.insert(cause).second) return;
    Warn("store: could not save settings to '" + filePath_ + "': " + cause +
         "; changes are kept in memory and saving will be tried again");
}

std::vector<StoreEntry> SettingsStore::Entries() const {
    std::vector<StoreEntry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, slot] : values_) {
        StoreEntry entry;
        entry.key = key;
        entry.type = slot.type;
        entry.intValue = slot.type == StoreValueType::Int ? slot.intValue : 0;
        entry.floatValue = slot.type == StoreValueType::Float ? slot.floatValue : 0.0f;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(),
              [](const StoreEntry& a, const StoreEntry& b) { return a.key < b.key; });
    return entries;
}

void SettingsStore::AppendEvent(std::string_view kind, std::string_view name, std::string_view payloadJson) {
    if (nextEventId_ > kRenumberEventsAbove) return;  // ids that could not be renumbered (said at open)
    if (pendingEvents_.size() >= kMaxPendingEvents) {
        if (droppedEvents_++ == 0) {
            Warn("store: more than " + std::to_string(kMaxPendingEvents) + " events wait for a save to '" +
                 filePath_ + "'; further events are dropped until a save succeeds");
        }
        return;
    }
    StoredEvent event;
    event.id = nextEventId_++;
    event.kind = kind;
    event.name = name;
    event.payload = payloadJson;
    pendingEvents_.push_back(std::move(event));
}

std::vector<StoredEvent> SettingsStore::Events() const {
    std::vector<StoredEvent> events;
    if (db_ != nullptr) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT id, kind, name, payload FROM events ORDER BY id", -1, &select,
                               nullptr) == SQLITE_OK) {
            while (sqlite3_step(select) == SQLITE_ROW) {
                StoredEvent event;
                event.id = sqlite3_column_int64(select, 0);
                event.kind = ColumnText(select, 1);
                event.name = ColumnText(select, 2);
                event.payload = ColumnText(select, 3);
                events.push_back(std::move(event));
            }
        }
        sqlite3_finalize(select);
    }
    events.insert(events.end(), pendingEvents_.begin(), pendingEvents_.end());
    return events;
}

size_t SettingsStore::EventCount() const {
    size_t count = 0;
    if (db_ != nullptr) {
        sqlite3_stmt* select = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM events", -1, &select, nullptr) == SQLITE_OK &&
            sqlite3_step(select) == SQLITE_ROW)
            count = static_cast<size_t>(sqlite3_column_int64(select, 0));
        sqlite3_finalize(select);
    }
    return count + pendingEvents_.size();
}

}  // namespace engine
