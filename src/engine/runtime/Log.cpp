#include "engine/runtime/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runtime/TerminalText.h"

namespace engine {
namespace {
constexpr size_t kRecentLimit = 4096;
struct LogState {
    LogLevel consoleLevel = LogLevel::Info;
    std::FILE* file = nullptr;
    std::vector<LogLine> recent;
    int counts[4] = {0, 0, 0, 0};
    ~LogState() {
        if (file) std::fclose(file);
    }
};
LogState& State() {
    static LogState s;
    return s;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    LogState& s = State();
    s.counts[static_cast<int>(level)]++;
    if (s.recent.size() >= kRecentLimit)
        s.recent.erase(s.recent.begin(), s.recent.begin() + kRecentLimit / 2);
    s.recent.push_back({level, std::string(text)});
    if (level >= s.consoleLevel) {
        // What a message quotes from a file never drives the terminal.
        const std::string shown = TerminalLines(text);
        std::fprintf(stderr, "[%s] %s\n", Prefix(level), shown.c_str());
    }
    if (s.file && level >= LogLevel::Info) {
        std::fprintf(s.file, "[%s] %.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
        std::fflush(s.file);
    }
}

void Log::Format(LogLevel level, const char* fmt, ...) {
    char buf[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    Write(level, buf);
}

void Log::SetConsoleLevel(LogLevel level) {
    State().consoleLevel = level;
}

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file) {
        std::fclose(s.file);
        s.file = nullptr;
    }
    if (path.empty()) return true;
    // O_NONBLOCK: a named pipe in the log's place would otherwise hold the
    // game until something reads it. Only a regular file is written.
    struct stat info {};
    const bool special = ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    const int fd =
        special ? -1 : ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    // What was opened is checked again: the path may have changed between the two looks.
    const bool regular = !special && fd >= 0 && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (regular && ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND) == 0) s.file = ::fdopen(fd, "a");
    if (!s.file) {
        // Not a regular file, or why the open, the flags or the stream failed.
        const char* why =
            special || (fd >= 0 && !regular) ? "it is not a regular file" : std::strerror(errno);
        if (fd >= 0) ::close(fd);
        std::fprintf(stderr, "[warning] cannot open log file %s (%s); logging to the console only\n",
                     path.c_str(), why);
        return false;
    }
    return true;
}

const std::vector<LogLine>& Log::Recent() {
    return State().recent;
}
void Log::ClearRecent() {
    State().recent.clear();
}
int Log::Count(LogLevel level) {
    return State().counts[static_cast<int>(level)];
}

}  // namespace engine
