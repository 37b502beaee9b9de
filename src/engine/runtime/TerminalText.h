#pragma once
// Text from files (recordings, scripts, scene files) and from the command
// line, made safe to show on a terminal: control characters (escape
// sequences among them) are written as \xNN, bytes that are not UTF-8 too,
// and a line longer than kTerminalLineBytes is cut, saying how much was left
// out. What is plain printable text passes unchanged.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The most bytes of one line shown before it is cut.
inline constexpr size_t kTerminalLineBytes = 320;

// One line: a line break inside it is escaped like any control character.
std::string TerminalLine(std::string_view text, size_t maxBytes = kTerminalLineBytes);
// Every line of a text of several, each made safe on its own.
std::string TerminalLines(std::string_view text, size_t maxBytes = kTerminalLineBytes);

}  // namespace engine
