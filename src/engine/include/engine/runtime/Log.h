#pragma once
// Engine log: info, warning and error lines go to standard error and to a log
// file in the data directory; the last lines are kept in memory so tests (and
// the state dump) can read what a player's log would show.
#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);
    // printf-style forms for the engine's own messages.
    [[gnu::format(printf, 2, 3)]] static void Format(LogLevel level, const char* fmt, ...);

    // Lines at or above this level are echoed to standard error (default: Info).
    static void SetConsoleLevel(LogLevel level);
    // Also append every line at Info or above to this file; empty closes it.
    // Returns false (and says so on standard error) when the file cannot be opened.
    static bool SetFile(const std::string& path);
    // The most recent lines (bounded), oldest first.
    static const std::vector<LogLine>& Recent();
    static void ClearRecent();
    // Count of lines at the level since start (for summaries).
    static int Count(LogLevel level);
};

}  // namespace engine
