// Controller text made visible for a terminal.
#include <gtest/gtest.h>

#include <string>

#include "kivcommon/termtext.h"

// A control code becomes '^' and the character whose code differs in bit 0x40: 0x1B gives '[',
// 0x07 gives 'G' and 0x7F gives '?'. Tab and line feed are kept, and a carriage return just when a
// line feed follows directly.
TEST(TermText, ControlCharactersAreShownInCaretNotation) {
  const struct {
    const char* name;
    // Strings with a length, not C strings, because one row contains a NUL byte.
    std::string in, out;
  } cases[] = {
      {"plain text", "cfgSerialBaudRate=115200\n", "cfgSerialBaudRate=115200\n"},
      {"tab and line ends kept", "a\tb\r\nc\n", "a\tb\r\nc\n"},
      {"title change", "\x1b]0;owned\x07rest", "^[]0;owned^Grest"},
      {"screen clear and colour", "\x1b[2J\x1b[31mred", "^[[2J^[[31mred"},
      {"lone carriage return", "progress\rover", "progress^Mover"},
      {"carriage return at the end", "x\r", "x^M"},
      {"carriage returns before a line feed", "x\r\r\n", "x^M\r\n"},
      {"backspace, form feed, vertical tab", "\b\f\v", "^H^L^K"},
      {"NUL and the last C0 code", std::string("a\0b\x1f", 4), "a^@b^_"},
      {"DEL", "x\x7fy", "x^?y"},
      {"UTF-8 and high bytes stay", "caf\xc3\xa9 \x9b\xff", "caf\xc3\xa9 \x9b\xff"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(KivadmVisibleControls(c.in.data(), c.in.size()), c.out) << c.name;
}
