/*
 * Turns asset paths into file text, from disk or from memory. NormalizeAssetPath works on the text
 * alone and must run before Read, which expects its tidy form. The disk source then checks again
 * on the real file system, because links can't be seen in the text; the memory source looks the
 * path up exactly as given.
 */
#include "scenefile/SceneFileSource.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "runtime/FileIo.h"

namespace engine {
namespace fs = std::filesystem;

Result<std::string> NormalizeAssetPath(std::string_view path) {
    using Failure = Result<std::string>;
    if (path.empty()) return Failure::Fail("empty file path");
    for (char ch : path) {
        if (ch == '\\') return Failure::Fail("file path '" + std::string(path) + "' uses '\\'; write '/'");
        // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and
        // count as control characters.
        if (static_cast<unsigned char>(ch) < 0x20)
            return Failure::Fail("file path contains a control character");
    }
    if (path.front() == '/' || (path.size() >= 2 && path[1] == ':'))
        return Failure::Fail("file path '" + std::string(path) +
                             "' is absolute; paths are relative to the assets folder");
    std::vector<std::string_view> parts;
    size_t start = 0;
    // "a//./b" splits into "a", "", "." and "b", and is joined again as "a/b". After a trailing
    // slash, start equals the size and gives one last empty part.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        if (part == "..")
            return Failure::Fail("file path '" + std::string(path) + "' leaves the assets folder");
        if (!part.empty() && part != ".") parts.push_back(part);
        start = slash + 1;
    }
    if (parts.empty()) return Failure::Fail("file path '" + std::string(path) + "' names no file");
    std::string out;
    for (std::string_view p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

Result<std::string> DiskFileSource::ReadFile(const std::string& path) {
    return ReadInputFile(path, kMaxSceneFileBytes);
}

Result<std::string> DiskFileSource::Read(const std::string& assetPath) const {
    std::error_code ec;
    // Resolves links in the part that exists and accepts a missing tail, so an absent file gets as
    // far as ReadFile.
    fs::path root = fs::weakly_canonical(fs::path(root_), ec);
    if (ec) root = fs::path(root_);
    fs::path full = fs::weakly_canonical(root / assetPath, ec);
    if (ec) full = root / assetPath;
    // A link inside the folder may still point outside it.
    auto rel = full.lexically_relative(root);
    // With root /assets, a link to /other/x gives "../other/x". Comparing the whole first part
    // still lets a name such as "..x" through.
    if (rel.empty() || *rel.begin() == "..")
        return Result<std::string>::Fail("file path '" + assetPath + "' leaves the assets folder");
    return ReadFile(full.string());
}

Result<std::string> MemoryFileSource::Read(const std::string& assetPath) const {
    auto it = files_.find(assetPath);
    if (it == files_.end()) return Result<std::string>::Fail("file not found");
    if (it->second.size() > kMaxSceneFileBytes)
        return Result<std::string>::Fail("file is " + std::to_string(it->second.size()) +
                                         " bytes; the limit is " + std::to_string(kMaxSceneFileBytes) +
                                         " bytes (8 MiB)");
    return it->second;
}

}  // namespace engine
