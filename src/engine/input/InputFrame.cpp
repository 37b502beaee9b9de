#include "input/InputFrame.h"

#include <cctype>

namespace engine {
namespace {
// Index order is part of nothing outside this file; names follow the usual
// desktop key labels in lower case.
// clang-format off
constexpr std::string_view kKeyNames[] = {
    "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s",
    "t", "u", "v", "w", "x", "y", "z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "up", "down", "left", "right", "space", "escape", "return", "enter", "tab", "backspace",
    "delete", "insert", "home", "end", "page up", "page down",
    "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12",
    "-", "=", "[", "]", ";", "'", ",", ".", "/", "\\", "`",
};
// clang-format on
constexpr int kNamedKeys = static_cast<int>(sizeof(kKeyNames) / sizeof(kKeyNames[0]));
static_assert(kNamedKeys <= kKeyCount, "key table larger than the key bit set");

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != static_cast<unsigned char>(b[i])) return false;
    return true;
}
}  // namespace

void InputFrame::BeginFrame() {
    mousePressedInFrame = {};
    mouseReleasedInFrame = {};
    mouseDelta = {};
    touchTappedInFrame = false;
    keysPressedInFrame.reset();
    keysReleasedInFrame.reset();
    for (int i = 0; i < touchCount; ++i) {
        touches[static_cast<size_t>(i)].deltaPosition = {};
        touches[static_cast<size_t>(i)].phase = TouchPhase::Stationary;
    }
}

int KeyIndex(std::string_view name) {
    // A short linear scan: the table is small and look-ups are by literal names.
    for (int i = 0; i < kNamedKeys; ++i)
        if (EqualsNoCase(name, kKeyNames[i])) return i;
    return -1;
}

std::string_view KeyName(int index) {
    if (index < 0 || index >= kNamedKeys) return {};
    return kKeyNames[index];
}

}  // namespace engine
