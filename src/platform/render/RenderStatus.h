#pragma once
// The outcome of a window, renderer or screenshot operation that can fail
// for reasons outside the program (no display, no GL, no font, a full disk).
#include <string>
#include <utility>

namespace engine {

struct RenderStatus {
    std::string error;  // empty when it worked
    bool Ok() const { return error.empty(); }
    static RenderStatus Fail(std::string message) { return RenderStatus{std::move(message)}; }
};

}  // namespace engine
