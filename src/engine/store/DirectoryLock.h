#pragma once
// One program at a time in a data directory: an advisory lock on a file in
// it, taken at start and held until the lock object goes (the kernel drops it
// when the program ends, however it ends, so a killed game never leaves a
// stale lock behind). Two copies saving into one settings file would each
// write over the other's progress; the second copy sees the lock and stops
// before it has touched anything.
#include <string>

#include "engine/runtime/Result.h"

namespace engine {

class DirectoryLock {
public:
    // Name of the lock file inside the directory.
    static constexpr const char* kFileName = "park.lock";

    // Takes the lock of `directory` (which must exist). Fails, naming the
    // process that holds it, when another program holds it, and refuses a
    // lock file that could be another file: one that is no regular file, has
    // more than one name (a hard link to the saved game) or belongs to
    // another user. The file is never cut short; all it holds is the
    // holder's process id, for the next copy's message. A directory the
    // program cannot create the lock file in (a read-only volume) needs no
    // lock, as nothing in it can change: that gives a lock that holds nothing.
    // On a file system that cannot lock files at all (ENOLCK, EOPNOTSUPP)
    // the lock holds nothing either, and Unsupported() says why.
    static Result<DirectoryLock> Acquire(const std::string& directory);

    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(DirectoryLock&& other) noexcept;
    DirectoryLock& operator=(DirectoryLock&& other) noexcept;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // The file system refused to lock: the reason, or empty.
    const std::string& Unsupported() const { return unsupported_; }
    // Lets go of the lock now.
    void Release();

private:
    int fd_ = -1;
    std::string unsupported_;
};

}  // namespace engine
