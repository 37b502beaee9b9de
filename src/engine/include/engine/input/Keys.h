#pragma once
// Keys by name and by index: Input reads either, and a loop that must not
// look names up every frame keeps the index.
#include <string_view>

namespace engine {

// Key names are matched without regard to case: "w", "escape", "left alt",
// "up", "space", "return", "f1". Returns -1 for a name that is no key.
int KeyIndex(std::string_view name);
// The canonical (lower-case) name of a key index, or "" when out of range.
std::string_view KeyName(int index);

}  // namespace engine
