#pragma once
// A folder the game may not write: read-only for a normal user by its mode;
// for root (CI) by a read-only mount over it, since root ignores modes.
// Undone when it goes out of scope.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path path) : path_(std::move(path)) {
        std::filesystem::create_directories(path_);
        if (::geteuid() == 0) {
            if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
                problem_ = "cannot mount a read-only filesystem: " + std::string(std::strerror(errno));
                return;
            }
            mounted_ = true;
        } else {
            std::filesystem::permissions(
                path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        }
    }
    ~ReadOnlyFolder() {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
        else if (problem_.empty())
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // Empty when the folder is read-only; otherwise why it could not be made so.
    const std::string& Problem() const { return problem_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::string problem_;
    bool mounted_ = false;
};
