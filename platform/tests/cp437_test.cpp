#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp437, Utf8Validity) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ASCII text that is longer than eight bytes", true},
      {"caf\xc3\xa9", true},
      {"\xe2\x96\x91 shade", true},
      {"\xf0\x9f\x93\xa1", true},
      {"12345678\xb0", false},  // a code-page-437 byte after a run of ASCII
      {"ab\xc3", false},         // cut in the middle of a character
      {"\xc3(", false},
      {"\x80", false},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(Cp437, GraphicsAndCapitals) {
  EXPECT_EQ(platform::Cp437ToUtf8("\xb0\xdb"), "\xe2\x96\x91\xe2\x96\x88");
  EXPECT_EQ(platform::Cp437UpperCase("prog.exe \x81\x84"), "PROG.EXE \x9a\x8e");
}

}  // namespace
