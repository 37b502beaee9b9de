/*
 * Maps a kind name to its factory in one table shared by the whole process.
 */
#include "scenefile/AssetRegistry.h"

#include <map>

namespace engine {
namespace {
std::map<std::string, AssetFactory, std::less<>>& Factories() {
    // Built on the first call, so a static initialiser elsewhere may register before this file's
    // own statics have run.
    static std::map<std::string, AssetFactory, std::less<>> f;
    return f;
}
}  // namespace

void AssetRegistry::Register(std::string kind, AssetFactory factory) {
    Factories()[std::move(kind)] = std::move(factory);
}

void AssetRegistry::Unregister(std::string_view kind) {
    auto& f = Factories();
    auto it = f.find(kind);
    if (it != f.end()) f.erase(it);
}

const AssetFactory* AssetRegistry::Find(std::string_view kind) {
    auto& f = Factories();
    auto it = f.find(kind);
    // Points into the map node: other registrations leave it valid, Unregister of this kind ends
    // it.
    return it == f.end() ? nullptr : &it->second;
}

std::vector<std::string> AssetRegistry::Kinds() {
    std::vector<std::string> out;
    for (auto& [k, v] : Factories()) out.push_back(k);
    return out;
}

}  // namespace engine
