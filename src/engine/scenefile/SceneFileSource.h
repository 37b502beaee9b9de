#pragma once
// Where the scene loader reads template and scene files from. Names are
// asset paths: relative to the assets root (the folder that holds scenes/
// and templates/), with '/' separators, never absolute and never climbing
// out with "..".
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "engine/runtime/Result.h"

namespace engine {

// Largest scene or template file read, in bytes (8 MiB).
inline constexpr size_t kMaxSceneFileBytes = size_t{8} * 1024 * 1024;

// Checks and tidies an asset path: drops "." parts and doubled slashes.
// Fails when the path is empty, absolute, uses backslashes or control
// characters, or climbs out of the root.
Result<std::string> NormalizeAssetPath(std::string_view path);

class SceneFileSource {
public:
    virtual ~SceneFileSource() = default;
    // The text of an already normalised asset path, or a message ("file not
    // found", "file is N bytes; the limit is ...").
    virtual Result<std::string> Read(const std::string& assetPath) const = 0;
};

// Files below a folder on disk. Symbolic links that lead outside the folder
// are refused like ".." paths.
class DiskFileSource final : public SceneFileSource {
public:
    explicit DiskFileSource(std::string root) : root_(std::move(root)) {}
    Result<std::string> Read(const std::string& assetPath) const override;
    const std::string& Root() const { return root_; }
    // Reads any file by its own path (the scene named on the command line),
    // with the same size limit; a directory, a pipe or a device is refused
    // as what it is.
    static Result<std::string> ReadFile(const std::string& path);

private:
    std::string root_;
};

// Files held in memory (tests, fuzzing).
class MemoryFileSource final : public SceneFileSource {
public:
    void Add(std::string assetPath, std::string text) { files_[std::move(assetPath)] = std::move(text); }
    Result<std::string> Read(const std::string& assetPath) const override;

private:
    std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace engine
