#pragma once
// One program at a time in a data directory: an advisory lock on a file in
// it, taken at start and held until the lock object goes (the kernel drops it
// when the program ends, however it ends, so a killed game never leaves a
// stale lock behind). Two copies saving into one settings file would each
// write over the other's progress; the second copy sees the lock and stops
// before it has touched anything.
#include <string>

#include "platform/core/Result.h"

namespace engine {

class DirectoryLock {
public:
    // Name of the lock file inside the directory.
    static constexpr const char* kFileName = "park.lock";

    // Takes the lock of `directory` (which must exist). Fails, naming the
    // process that holds it, when another program holds it. A directory the
    // program cannot create the lock file in (a read-only volume) needs no
    // lock, as nothing in it can change: that gives a lock that holds nothing.
    static Result<DirectoryLock> Acquire(const std::string& directory);

    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(DirectoryLock&& other) noexcept;
    DirectoryLock& operator=(DirectoryLock&& other) noexcept;
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    bool Held() const { return fd_ >= 0; }
    // Lets go of the lock now.
    void Release();

private:
    int fd_ = -1;
};

}  // namespace engine
