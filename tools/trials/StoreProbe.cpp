// store-probe: looks inside the game's settings file for the trial tools.
//
//   store-probe check DIR           opens DIR/settings.db as a later start
//                                   would and checks every stored value;
//                                   prints "count N digest HEX" (the save
//                                   count and the values' fingerprint)
//   store-probe forge DIR KIND      writes a settings file for a hostile-store
//                                   trial: progress, truncated, scribbled
//                                   (stray bytes over the middle), empty, random,
//                                   badkey:KEY (progress with KEY stored
//                                   under the wrong type), value:KEY=V[,...]
//                                   (progress with KEY holding V, of the type
//                                   the game writes it with; "inf" for a
//                                   float), idle:UNIX (the park's wheel
//                                   bought and managed, last seen ten minutes
//                                   before UNIX, with an amount waiting),
//                                   pile (the wheel bought and managed
//                                   with $1,000,000 on its cash pile), or
//                                   events-at-limit (progress and 1,000
//                                   events, the newest with the largest id,
//                                   2^63 - 1)
//   store-probe events DIR          prints "events N": the events the file
//                                   holds
//   store-probe read DIR KEY        prints the value stored under KEY ("%.9g"
//                                   for a float) or "absent"
//   store-probe drive DIR STEPS [--unheld]
//                                   plays the game's save pattern on the real
//                                   store (gains, ride purchases, hires) with
//                                   one save per purchase or hire, as the
//                                   program holds a frame's saves (--unheld:
//                                   each write saved at once) and prints a
//                                   "save COUNT DIGEST" line per durable save,
//                                   as the program's --log-saves does
//   store-probe expect DUMP K=V...  checks a --dump-state file's saved values;
//                                   V "absent" means the key is not held
//                                   with the type the game reads it with
//
// Exit status: 0 when everything held, 1 with one line per problem, 2 for bad
// arguments.
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "store/SettingsStore.h"
#include "store/StoreDigest.h"
#include "support/ScribbledStore.h"

namespace fs = std::filesystem;

namespace {

enum class KeyKind { Unknown, Int, Flag, Float };

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The type each of the game's keys is always written with.
KeyKind KindOf(const std::string& key) {
    if (key == "CurrentMoney") return KeyKind::Float;
    if (key == "CurrentLevel" || key == "CurrentManagerIndex") return KeyKind::Int;
    if (key == "IsSound" || key == "IsHaptic" || key == "IsTutorial_1" || key == "IsPointsIdle_2")
        return KeyKind::Flag;
    if (StartsWith(key, "CurrentSeats") || StartsWith(key, "SeatUpgrades") || key == "IdleLastSeen")
        return KeyKind::Int;
    if (key == "IdlePending" || StartsWith(key, "IdleCycle") || StartsWith(key, "PileMoney"))
        return KeyKind::Float;
    if (StartsWith(key, "Built") || StartsWith(key, "hasManager") || StartsWith(key, "hasChest"))
        return KeyKind::Flag;
    return KeyKind::Unknown;
}

struct Row {
    int type = 0;
    int64_t intValue = 0;
    double floatValue = 0.0;
};

int Check(const fs::path& dir) {
    const fs::path file = dir / engine::SettingsStore::kFileName;
    std::vector<std::string> problems;
    auto problem = [&](const std::string& text) { problems.push_back(text); };
    if (!fs::exists(file)) {
        std::printf("problem: no settings file\n");
        return 1;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
            problem("a settings file was moved aside as damaged: " + entry.path().filename().string());
    }
    sqlite3* db = nullptr;
    // Read-write, as the game opens it: a WAL left by a crash is recovered.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::printf("problem: cannot open: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    auto query = [&](const char* sql, auto&& onRow) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
            problem(std::string("cannot read (") + sql + "): " + sqlite3_errmsg(db));
            return;
        }
        int code;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) onRow(statement);
        if (code != SQLITE_DONE) problem(std::string("cannot read (") + sql + "): " + sqlite3_errmsg(db));
        sqlite3_finalize(statement);
    };
    query("PRAGMA integrity_check", [&](sqlite3_stmt* s) {
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (verdict == nullptr || std::strcmp(verdict, "ok") != 0)
            problem(std::string("integrity: ") + (verdict ? verdict : "?"));
    });
    // A first start killed before its first save leaves a file without
    // tables; the next start makes them, so that is no damage.
    int tables = 0;
    query("SELECT count(*) FROM sqlite_master WHERE type = 'table'",
          [&](sqlite3_stmt* s) { tables = sqlite3_column_int(s, 0); });
    if (tables == 0 && problems.empty()) {
        sqlite3_close(db);
        std::printf("count 0 digest %s\n", engine::StoreDigest::Hex(engine::StoreDigest::Of({})).c_str());
        return 0;
    }
    std::map<std::string, Row> rows;
    query("SELECT key, type, value, typeof(value) FROM settings", [&](sqlite3_stmt* s) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key = keyText ? keyText : "";
        Row row;
        row.type = sqlite3_column_int(s, 1);
        const std::string storage = reinterpret_cast<const char*>(sqlite3_column_text(s, 3));
        const KeyKind kind = KindOf(key);
        const bool isInt = row.type == 1 && storage == "integer";
        const bool isFloat = row.type == 2 && storage == "real";
        if (!isInt && !isFloat) {
            problem("'" + key + "' holds no value of a stored type (type " + std::to_string(row.type) + ", " +
                    storage + ")");
            return;
        }
        if (isInt) row.intValue = sqlite3_column_int64(s, 2);
        if (isFloat) row.floatValue = sqlite3_column_double(s, 2);
        if ((kind == KeyKind::Float && !isFloat) ||
            ((kind == KeyKind::Int || kind == KeyKind::Flag) && !isInt))
            problem("'" + key + "' is stored with the wrong type");
        if (kind == KeyKind::Flag && isInt && row.intValue != 0 && row.intValue != 1)
            problem("flag '" + key + "' holds " + std::to_string(row.intValue));
        if (isInt && (row.intValue < INT32_MIN || row.intValue > INT32_MAX))
            problem("'" + key + "' is out of the 32-bit range");
        if (isFloat && std::isnan(row.floatValue)) problem("'" + key + "' is not a number");
        rows[key] = row;
    });
    long long saveCount = -1;
    query("SELECT value FROM meta WHERE key = 'save_count'",
          [&](sqlite3_stmt* s) { saveCount = sqlite3_column_int64(s, 0); });
    sqlite3_close(db);

    auto intOf = [&](const char* key, int64_t fallback) {
        auto it = rows.find(key);
        return it != rows.end() && it->second.type == 1 ? it->second.intValue : fallback;
    };
    int64_t builtRides = 0;
    for (const auto& [key, row] : rows) {
        if (StartsWith(key, "Built") && !StartsWith(key, "BuiltPart2") && row.type == 1 && row.intValue == 1)
            ++builtRides;
    }
    const int64_t level = intOf("CurrentLevel", 1);
    const int64_t managers = intOf("CurrentManagerIndex", 0);
    if (level != 1 + builtRides)
        problem("level " + std::to_string(level) + " but " + std::to_string(builtRides) + " ride(s) built");
    if (managers > builtRides)
        problem(std::to_string(managers) + " manager(s) hired for " + std::to_string(builtRides) +
                " built ride(s)");
    // A chest waits only beside a ride that was bought.
    for (const auto& [key, row] : rows) {
        if (!StartsWith(key, "hasChest") || row.type != 1 || row.intValue != 1) continue;
        const std::string ride = key.substr(std::string("hasChest").size());
        if (intOf(("Built" + ride).c_str(), 0) != 1)
            problem("a chest waits at '" + ride + "', which is not built");
    }

    std::vector<engine::StoreEntry> entries;
    for (const auto& [key, row] : rows) {
        engine::StoreEntry e;
        e.key = key;
        e.type = row.type == 1 ? engine::StoreValueType::Int : engine::StoreValueType::Float;
        e.intValue = static_cast<int>(row.intValue);
        e.floatValue = static_cast<float>(row.floatValue);
        entries.push_back(e);
    }
    for (const std::string& p : problems) std::printf("problem: %s\n", p.c_str());
    std::printf("count %lld digest %s\n", std::max(0LL, saveCount),
                engine::StoreDigest::Hex(engine::StoreDigest::Of(entries)).c_str());
    return problems.empty() ? 0 : 1;
}

// A park with progress: two rides bought, one manager, sound off, a chest
// waiting.
void WriteProgress(const fs::path& dir) {
    auto store = engine::SettingsStore::Open(dir.string());
    store->SetInt("CurrentLevel", 3);
    store->SetFloat("CurrentMoney", 4321.5f);
    store->SetInt("CurrentManagerIndex", 1);
    store->SetInt("IsSound", 0);
    store->SetInt("IsHaptic", 1);
    store->SetInt("IsTutorial_1", 1);
    store->SetInt("BuiltFerris", 1);
    store->SetInt("hasManagerFerris", 1);
    store->SetInt("BuiltCarousel", 1);
    store->SetInt("hasChestCarousel", 1);
    if (const engine::Status saved = store->Save(); !saved)
        std::fprintf(stderr, "store-probe: %s\n", saved.Error().c_str());
}

// The park's wheel bought and managed, $4,321.50 in the balance.
void WriteManagedWheel(engine::SettingsStore& store) {
    store.SetInt("CurrentLevel", 2);
    store.SetFloat("CurrentMoney", 4321.5f);
    store.SetInt("CurrentManagerIndex", 1);
    store.SetInt("IsTutorial_1", 1);
    store.SetInt("BuiltFerrisWheel", 1);
    store.SetInt("hasManagerFerrisWheel", 1);
}

// The managed wheel, last seen ten minutes before `unixSeconds`, with $250
// waiting to be collected.
bool WriteIdlePark(const fs::path& dir, long long unixSeconds) {
    auto store = engine::SettingsStore::Open(dir.string());
    WriteManagedWheel(*store);
    store->SetFloat("IdleCycleFerrisWheel", 60.0f);
    store->SetFloat("IdlePending", 250.0f);
    store->SetInt("IdleLastSeen", static_cast<int>(unixSeconds - 600 - 1577836800LL));
    return store->Save().Ok();
}

// The managed wheel with $1,000,000 lying on its cash pile (far more than
// its fares bring in a trial's run).
bool WritePilePark(const fs::path& dir) {
    auto store = engine::SettingsStore::Open(dir.string());
    WriteManagedWheel(*store);
    store->SetFloat("PileMoneyFerrisWheel", 1000000.0f);
    return store->Save().Ok();
}

int Forge(const fs::path& dir, const std::string& kind) {
    fs::create_directories(dir);
    const fs::path file = dir / engine::SettingsStore::kFileName;
    if (kind == "progress") {
        WriteProgress(dir);
        return 0;
    }
    if (StartsWith(kind, "idle:")) return WriteIdlePark(dir, std::stoll(kind.substr(5))) ? 0 : 1;
    if (kind == "pile") return WritePilePark(dir) ? 0 : 1;
    if (kind == "empty") {
        std::ofstream(file, std::ios::binary | std::ios::trunc);
        return 0;
    }
    if (kind == "random") {
        std::mt19937 random(20261223u);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 8192; ++i) out.put(static_cast<char>(random() & 0xff));
        return 0;
    }
    if (kind == "truncated") {
        // Closing the store folds the log into the file; cut it mid-page.
        WriteProgress(dir);
        fs::resize_file(file, fs::file_size(file) / 2 + 100);
        return 0;
    }
    if (kind == "scribbled") {
        // Stray bytes over the middle, which SQLite reports as "string or
        // blob too big" rather than as a malformed file.
        WriteProgress(dir);
        std::ifstream in(file, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        in.close();
        if (!scribbled::ScribbleSchema(bytes)) return 1;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return 0;
    }
    if (StartsWith(kind, "badkey:")) {
        WriteProgress(dir);
        const std::string key = kind.substr(7);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
        // The opposite type for the key, or text where either would do.
        const char* sql =
            "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (KindOf(key) == KeyKind::Float) {
            sqlite3_bind_int(statement, 2, 1);
            sqlite3_bind_int(statement, 3, 99);
        } else if (key == "CurrentLevel") {
            sqlite3_bind_int(statement, 2, 2);
            sqlite3_bind_double(statement, 3, 7.0);
        } else {
            sqlite3_bind_int(statement, 2, 1);
            sqlite3_bind_text(statement, 3, "yes", -1, SQLITE_STATIC);
        }
        const int code = sqlite3_step(statement);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return code == SQLITE_DONE ? 0 : 1;
    }
    if (StartsWith(kind, "value:") && kind.find('=') != std::string::npos) {
        WriteProgress(dir);
        auto store = engine::SettingsStore::Open(dir.string());
        // KEY=V, or several joined with commas.
        for (size_t at = 6; at < kind.size();) {
            size_t end = kind.find(',', at);
            if (end == std::string::npos) end = kind.size();
            const std::string pair = kind.substr(at, end - at);
            const size_t eq = pair.find('=');
            if (eq == std::string::npos) return 2;
            const std::string key = pair.substr(0, eq), value = pair.substr(eq + 1);
            if (KindOf(key) == KeyKind::Float)
                store->SetFloat(key, value == "inf" ? HUGE_VALF : std::stof(value));
            else
                store->SetInt(key, static_cast<int>(std::stoll(value)));
            at = end + 1;
        }
        return store->Save() ? 0 : 1;
    }
    if (kind == "events-at-limit") {
        {
            WriteProgress(dir);
            auto store = engine::SettingsStore::Open(dir.string());
            for (int i = 0; i < 1000; ++i) store->AppendEvent("design", "Forged" + std::to_string(i), "{}");
            if (!store->Save()) return 1;
        }
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
        const int code = sqlite3_exec(
            db, "UPDATE events SET id = 9223372036854775807 WHERE id = (SELECT MAX(id) FROM events)", nullptr,
            nullptr, nullptr);
        sqlite3_close(db);
        return code == SQLITE_OK ? 0 : 1;
    }
    std::fprintf(stderr, "store-probe: unknown kind '%s'\n", kind.c_str());
    return 2;
}

int CountEvents(const fs::path& dir) {
    sqlite3* db = nullptr;
    const fs::path file = dir / engine::SettingsStore::kFileName;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 1;
    sqlite3_stmt* statement = nullptr;
    long long count = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (count < 0) return 1;
    std::printf("events %lld\n", count);
    return 0;
}

int Drive(const fs::path& dir, long steps, bool batched) {
    auto store = engine::SettingsStore::Open(dir.string());
    uint64_t reported = store->SaveCount();
    auto save = [&](bool now) {
        if (!now) return;
        if (store->Save() && store->SaveCount() != reported) {
            reported = store->SaveCount();
            std::printf("save %llu %s\n", static_cast<unsigned long long>(reported),
                        engine::StoreDigest::Hex(engine::StoreDigest::Of(store->Entries())).c_str());
            std::fflush(stdout);
        }
    };
    int rides = store->GetInt("CurrentLevel", 1) - 1;
    for (long step = 1; steps <= 0 || step <= steps; ++step) {
        store->SetFloat("CurrentMoney", store->GetFloat("CurrentMoney", 15000.0f) + 10.0f);
        save(true);
        if (step % 7 == 0) {
            // A purchase: payment, the ride's flag, then the level.
            store->SetFloat("CurrentMoney", store->GetFloat("CurrentMoney", 15000.0f) - 100.0f);
            save(!batched);
            store->SetInt("BuiltRide" + std::to_string(++rides), 1);
            save(!batched);
            store->SetInt("CurrentLevel", store->GetInt("CurrentLevel", 1) + 1);
            save(true);
        }
        const int managers = store->GetInt("CurrentManagerIndex", 0);
        if (step % 11 == 0 && managers < rides) {
            store->SetFloat("CurrentMoney", store->GetFloat("CurrentMoney", 15000.0f) - 50.0f);
            save(!batched);
            store->SetInt("hasManagerRide" + std::to_string(managers + 1), 1);
            save(!batched);
            store->SetInt("CurrentManagerIndex", managers + 1);
            save(true);
        }
    }
    return 0;
}

int Read(const fs::path& dir, const std::string& key) {
    sqlite3* db = nullptr;
    const fs::path file = dir / engine::SettingsStore::kFileName;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::printf("problem: cannot open: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_stmt* statement = nullptr;
    int status = 0;
    if (sqlite3_prepare_v2(db, "SELECT type, value FROM settings WHERE key = ?1", -1, &statement, nullptr) !=
        SQLITE_OK) {
        std::printf("absent\n");  // a file without its tables yet
    } else {
        sqlite3_bind_text(statement, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        const int code = sqlite3_step(statement);
        if (code == SQLITE_ROW && sqlite3_column_int(statement, 0) == 1)
            std::printf("%lld\n", static_cast<long long>(sqlite3_column_int64(statement, 1)));
        else if (code == SQLITE_ROW)
            std::printf("%.9g\n",
                        static_cast<double>(static_cast<float>(sqlite3_column_double(statement, 1))));
        else if (code == SQLITE_DONE)
            std::printf("absent\n");
        else
            status = 1;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return status;
}

int Expect(const std::string& dumpFile, int argc, char** argv) {
    std::ifstream in(dumpFile);
    nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    if (dump.is_discarded() || !dump.contains("saved") || !dump["saved"].contains("ints") ||
        !dump["saved"].contains("floats")) {
        std::printf("problem: %s is not a state dump with saved values\n", dumpFile.c_str());
        return 1;
    }
    const nlohmann::json& savedInts = dump["saved"]["ints"];
    const nlohmann::json& savedFloats = dump["saved"]["floats"];
    int failures = 0;
    for (int i = 0; i < argc; ++i) {
        const std::string pair = argv[i];
        const size_t eq = pair.find('=');
        if (eq == std::string::npos) return 2;
        const std::string key = pair.substr(0, eq);
        const std::string want = pair.substr(eq + 1);
        // Held means held with the type the game reads the key with.
        const nlohmann::json& saved = KindOf(key) == KeyKind::Float ? savedFloats : savedInts;
        const bool held = saved.contains(key);
        if (want == "absent") {
            if (held) {
                std::printf("problem: '%s' should read as its default but holds %s\n", key.c_str(),
                            saved[key].dump().c_str());
                ++failures;
            }
            continue;
        }
        if (!held || std::fabs(saved[key].get<double>() - std::stod(want)) > 1e-6) {
            std::printf("problem: '%s' should hold %s but holds %s\n", key.c_str(), want.c_str(),
                        held ? saved[key].dump().c_str() : "nothing");
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "check" && argc == 3) return Check(argv[2]);
    if (command == "forge" && argc == 4) return Forge(argv[2], argv[3]);
    if (command == "events" && argc == 3) return CountEvents(argv[2]);
    if (command == "read" && argc == 4) return Read(argv[2], argv[3]);
    if (command == "drive" && (argc == 4 || (argc == 5 && std::string(argv[4]) == "--unheld")))
        return Drive(argv[2], std::strtol(argv[3], nullptr, 10), argc == 4);
    if (command == "expect" && argc >= 3) return Expect(argv[2], argc - 3, argv + 3);
    std::fprintf(stderr,
                 "usage: store-probe check DIR | forge DIR KIND | drive DIR STEPS [--unheld] |\n"
                 "       read DIR KEY | events DIR | expect DUMP KEY=VALUE...\n");
    return 2;
}
