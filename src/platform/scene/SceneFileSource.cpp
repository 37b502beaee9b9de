/*
 * Turns asset paths into file text, from a folder on disk or from memory. NormalizeAssetPath
 * brings a path to one relative, slash-separated form, so that one file has one name. Both sources
 * refuse files above kMaxSceneFileBytes, and a failure returns nullopt with the reason in error.
 */
#include "platform/scene/SceneFileSource.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace engine {
namespace fs = std::filesystem;

std::optional<std::string> NormalizeAssetPath(std::string_view path, std::string& error) {
    if (path.empty()) {
        error = "empty file path";
        return std::nullopt;
    }
    for (char ch : path) {
        if (ch == '\\') {
            error = "file path '" + std::string(path) + "' uses '\\'; write '/'";
            return std::nullopt;
        }
        // Where char is signed, the bytes of UTF-8 text above 0x7F are negative; without the cast
        // they would count as control characters.
        if (static_cast<unsigned char>(ch) < 0x20) {
            error = "file path contains a control character";
            return std::nullopt;
        }
    }
    if (path.front() == '/' || (path.size() >= 2 && path[1] == ':')) {
        error = "file path '" + std::string(path) + "' is absolute; paths are relative to the assets folder";
        return std::nullopt;
    }
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Empty and "." parts are dropped, so "a//./b.json" gives "a/b.json". The <= lets a trailing
    // slash end in one empty part.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string_view part = path.substr(start, slash - start);
        if (part == "..") {
            error = "file path '" + std::string(path) + "' leaves the assets folder";
            return std::nullopt;
        }
        if (!part.empty() && part != ".") parts.push_back(part);
        start = slash + 1;
    }
    if (parts.empty()) {
        error = "file path '" + std::string(path) + "' names no file";
        return std::nullopt;
    }
    std::string out;
    for (std::string_view p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

std::optional<std::string> DiskFileSource::ReadFile(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "file not found";
        return std::nullopt;
    }
    auto size = fs::file_size(path, ec);
    if (ec) {
        error = "cannot read the file: " + ec.message();
        return std::nullopt;
    }
    if (size > kMaxSceneFileBytes) {
        error = "file is " + std::to_string(size) + " bytes; the limit is " +
                std::to_string(kMaxSceneFileBytes) + " bytes (8 MiB)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    // gcount is below size if the file shrank after it was measured; the cut drops the unread zero
    // bytes.
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

std::optional<std::string> DiskFileSource::Read(const std::string& assetPath, std::string& error) const {
    std::error_code ec;
    fs::path root = fs::weakly_canonical(fs::path(root_), ec);
    if (ec) root = fs::path(root_);
    // weakly_canonical resolves links but accepts a path whose end does not exist, so a missing
    // file still gets its message from ReadFile.
    fs::path full = fs::weakly_canonical(root / assetPath, ec);
    if (ec) full = root / assetPath;
    // A link inside the folder may still point outside it.
    auto rel = full.lexically_relative(root);
    // With root /a, /a/b.json gives "b.json", while /c/b.json gives "../c/b.json", whose first
    // part is "..".
    if (rel.empty() || *rel.begin() == "..") {
        error = "file path '" + assetPath + "' leaves the assets folder";
        return std::nullopt;
    }
    return ReadFile(full.string(), error);
}

std::optional<std::string> MemoryFileSource::Read(const std::string& assetPath, std::string& error) const {
    // An exact match, so assetPath must be spelled as the stored key is.
    auto it = files_.find(assetPath);
    if (it == files_.end()) {
        error = "file not found";
        return std::nullopt;
    }
    if (it->second.size() > kMaxSceneFileBytes) {
        error = "file is " + std::to_string(it->second.size()) + " bytes; the limit is " +
                std::to_string(kMaxSceneFileBytes) + " bytes (8 MiB)";
        return std::nullopt;
    }
    return it->second;
}

}  // namespace engine
