#include "store/DirectoryLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace engine {

namespace {

// The text a lock file holds: the process id of its holder, for the message
// the next copy gives. Empty when it cannot be read.
// The width the process id is written at: wider than any id, so that each
// holder's text covers the last one's.
constexpr int kPidWidth = 10;

std::string ReadHolder(int fd) {
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, kPidWidth + 1, 0);
    if (n <= 0) return {};
    std::string holder(text, static_cast<size_t>(n));
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    while (!holder.empty() && holder.front() == ' ') holder.erase(holder.begin());
    for (char c : holder)
        if (c < '0' || c > '9') return {};
    return holder;
}

}  // namespace

Result<DirectoryLock> DirectoryLock::Acquire(const std::string& directory) {
    const std::string path = directory + "/" + kFileName;
    // Never blocks: a pipe put in the lock file's place opens at once and is
    // refused below.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);
    if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM))
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        if (errno == EROFS || errno == EACCES || errno == EPERM || errno == ENOENT) return DirectoryLock();
        return Result<DirectoryLock>::Fail("cannot open the lock file '" + path +
                                           "': " + std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Result<DirectoryLock>::Fail("the lock file '" + path + "' is not a regular file");
    }
    // A lock file with a second name may be the saved game itself (a hard
    // link): writing the holder's id into it would break that file.
    if (info.st_nlink > 1) {
        ::close(fd);
        return Result<DirectoryLock>::Fail("the lock file '" + path + "' has " +
                                           std::to_string(info.st_nlink) +
                                           " names (a hard link to another file?); remove it");
    }
    if (info.st_uid != ::geteuid()) {
        ::close(fd);
        return Result<DirectoryLock>::Fail("the lock file '" + path + "' belongs to another user (uid " +
                                           std::to_string(info.st_uid) + "); remove it");
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == ENOLCK || error == EOPNOTSUPP) {
            ::close(fd);
            DirectoryLock none;
            none.unsupported_ =
                "the file system of '" + directory + "' cannot lock files (" + std::strerror(error) + ")";
            return none;
        }
        const std::string holder = ReadHolder(fd);
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Result<DirectoryLock>::Fail(
                "another copy of the game" + (holder.empty() ? std::string() : " (process " + holder + ")") +
                " is using '" + directory + "'");
        return Result<DirectoryLock>::Fail("cannot lock '" + path + "': " + std::strerror(error));
    }
    // Who holds it, for the next copy's message, written over the start of
    // the file at a fixed width and never cut short (the lock is the flock,
    // not the text). A full disk may refuse the few bytes, which costs only
    // the process id in that message.
    char pid[32];
    const int length = std::snprintf(pid, sizeof pid, "%*d\n", kPidWidth, static_cast<int>(::getpid()));
    if (length > 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid, static_cast<size_t>(length), 0);
    }
    DirectoryLock lock;
    lock.fd_ = fd;
    return lock;
}

DirectoryLock::~DirectoryLock() {
    Release();
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), unsupported_(std::move(other.unsupported_)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = std::exchange(other.fd_, -1);
        unsupported_ = std::move(other.unsupported_);
    }
    return *this;
}

void DirectoryLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing the only descriptor drops the lock
    fd_ = -1;
}

}  // namespace engine
