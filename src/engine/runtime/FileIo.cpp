#include "runtime/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace engine {

namespace {

// What kind of thing a mode says is there, for messages.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "it is a directory, not a file";
    if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

std::string Reason(int error) {
    if (error == ENOENT) return "file not found";
    return std::strerror(error);
}

std::string MiB(size_t bytes) {
    constexpr size_t kMiB = size_t{1024} * 1024;
    return bytes % kMiB == 0 ? " (" + std::to_string(bytes / kMiB) + " MiB)" : "";
}

// Links followed at most this many times, as the system does.
constexpr int kMaxLinks = 40;

// The temporary file a write is filling, for a signal handler to remove:
// its path, set before the flag and cleared after it.
char gTemporaryPath[4096];
volatile std::sig_atomic_t gTemporaryActive = 0;

// Marks `path` as the temporary file in progress (while it exists).
class TemporaryInProgress {
public:
    explicit TemporaryInProgress(const std::string& path) {
        if (path.size() >= sizeof gTemporaryPath) return;
        std::memcpy(gTemporaryPath, path.c_str(), path.size() + 1);
        gTemporaryActive = 1;
    }
    ~TemporaryInProgress() { gTemporaryActive = 0; }
    TemporaryInProgress(const TemporaryInProgress&) = delete;
    TemporaryInProgress& operator=(const TemporaryInProgress&) = delete;
};

}  // namespace

Result<std::string> ReadInputFile(const std::string& path, size_t maxBytes) {
    // O_NONBLOCK: opening a pipe for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Result<std::string>::Fail(Reason(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return Result<std::string>::Fail(Reason(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return Result<std::string>::Fail(KindOf(info.st_mode));
    }
    auto tooLarge = [&](unsigned long long size) {
        return Result<std::string>::Fail("file is " + std::to_string(size) + " bytes; the limit is " +
                                         std::to_string(maxBytes) + " bytes" + MiB(maxBytes));
    };
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        return tooLarge(static_cast<unsigned long long>(info.st_size));
    }
    // The file may grow while it is read: read one byte past the limit at most.
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t got = 0;
    while (true) {
        if (got == text.size()) {
            if (text.size() > maxBytes) break;
            text.resize(std::min(maxBytes + 1, text.size() + 4096));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            return Result<std::string>::Fail("cannot read the file: " + std::string(std::strerror(error)));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    if (text.size() > maxBytes) return tooLarge(text.size());
    return text;
}

std::string OutputTarget(const std::string& path) {
    std::string at = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 4095) + 1);
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
        if (n <= 0) return at;
        std::string next(target.data(), static_cast<size_t>(n));
        // A relative link is relative to the folder the link is in.
        if (next.front() != '/') {
            const size_t slash = at.find_last_of('/');
            if (slash != std::string::npos) next.insert(0, at, 0, slash + 1);
        }
        at = next;
    }
    return at;
}

Status CheckOutputPath(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};  // nothing there yet (or a dangling link)
    if (!S_ISREG(info.st_mode)) return Status::Fail(KindOf(info.st_mode));
    return {};
}

namespace {
// The folder a file at `path` is made in, for messages.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
}  // namespace

Status CheckOutputCreatable(const std::string& path) {
    const std::string target = OutputTarget(path);
    if (Status fit = CheckOutputPath(target); !fit) return fit;
    std::string probe = target + ".tmp-XXXXXX";
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        const std::string folder = FolderOf(target);
        if (error == ENOENT) return Status::Fail("the folder '" + folder + "' does not exist");
        if (error == ENOTDIR) return Status::Fail("'" + folder + "' is not a folder");
        return Status::Fail("cannot create a file in '" + folder + "': " + std::strerror(error));
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

Status WriteFileAtomically(const std::string& path, std::string_view text) {
    const std::string target = OutputTarget(path);
    if (Status fit = CheckOutputPath(target); !fit)
        return Status::Fail("cannot write " + path + ": " + fit.Error());
    // A fresh name of our own (never a file or link someone left there).
    std::string tmp = target + ".tmp-XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return Status::Fail("cannot create a file beside " + target + ": " + std::strerror(errno));
    const TemporaryInProgress inProgress(tmp);
    // Every failure below names the file a person would look at.
    auto fail = [&](const std::string& file) {
        const int error = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return Status::Fail("cannot write " + file + ": " + std::strerror(error));
    };
    // The file a reader finds keeps the rights it had, or gets the usual ones.
    struct stat old {};
    mode_t mode = 0644;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd, mode) != 0) return fail(tmp);
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(target);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return fail(target);
    if (::close(fd) != 0) {
        const std::string message = "cannot write " + target + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return Status::Fail(message);
    }
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        const std::string message = "cannot replace " + target + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return Status::Fail(message);
    }
    return {};
}

void RemoveTemporaryFileInProgress() {
    if (gTemporaryActive != 0) ::unlink(gTemporaryPath);
}

}  // namespace engine
