#pragma once
// Typed-out text: the first n visible characters of a rich text, with every
// rich-text tag kept whole (so a half-typed "<color=#FF0000>Sale</color>"
// still opens and closes its colour). Characters are UTF-8 code points.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Visible characters of `text` (tags excluded).
size_t TypedTextLength(std::string_view text);
// Writes into `out` every tag of `text` and its first `visible` characters.
void TypedTextPrefix(std::string_view text, size_t visible, std::string& out);

}  // namespace engine
