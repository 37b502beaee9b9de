// Bytes from files shown on a terminal: control characters, C1 controls and
// broken UTF-8 are escaped, letters of any script pass, long lines are cut.
#include "runtime/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

using engine::TerminalLine;
using engine::TerminalLines;

TEST(TerminalText, ControlBytesAreEscapedAndLongLinesCut) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"plain text: /Park/Ferris", "plain text: /Park/Ferris"},
        {"\x1b[2Jcleared", "\\x1b[2Jcleared"},  // an escape sequence
        {"bell\a and\r return\n", "bell\\x07 and\\x0d return\\x0a"},
        {"C1 \xc2\x9b"
         "31m",
         "C1 \\xc2\\x9b31m"},  // U+009B, a terminal's CSI
        {"Fa\xc3\xa7"
         "ade \xe2\x82\xac 5",
         "Fa\xc3\xa7"
         "ade \xe2\x82\xac 5"},              // letters and signs pass
        {"cut \xe2\x82", "cut \\xe2\\x82"},  // a sequence cut short
        {"\xff\xfe", "\\xff\\xfe"},
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalLine(c.in), c.out) << c.in;
    const std::string longLine(1000, 'a');
    const std::string shown = TerminalLine(longLine);
    EXPECT_EQ(shown, std::string(engine::kTerminalLineBytes, 'a') + "... (680 more bytes)");
    // Each line of a text of several is made safe on its own.
    EXPECT_EQ(TerminalLines("one\x1b\ntwo\n" + longLine).substr(0, 14), "one\\x1b\ntwo\naa");
}
