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
      {"ab\xc3", false},        // cut in the middle of a character
      {"\xc3(", false},
      {"\x80", false},
      {"\xc0\xaf", false},          // an overlong "/"
      {"\xe0\x80\xaf", false},      // the same in three bytes
      {"\xe0\xa0\x80", true},       // U+0800, the first of three bytes
      {"\xf0\x8f\xbf\xbf", false},  // an overlong U+FFFF
      {"\xed\x9f\xbf", true},       // U+D7FF, just below the surrogates
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xed\xbf\xbf", false},      // the last surrogate
      {"\xf4\x8f\xbf\xbf", true},   // U+10FFFF, the last code point
      {"\xf4\x90\x80\x80", false},  // above it
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IsValidUtf8(c.text), c.valid) << c.text;
}

TEST(Cp437, GraphicsAndCapitals) {
  EXPECT_EQ(platform::Cp437ToUtf8("\xb0\xdb"), "\xe2\x96\x91\xe2\x96\x88");
  EXPECT_EQ(platform::Cp437UpperCase("prog.exe \x81\x84"), "PROG.EXE \x9a\x8e");
  EXPECT_EQ(platform::Cp437UpperCase("c:\\work\\prog.z3k"), "C:\\WORK\\PROG.Z3K");
  EXPECT_EQ(platform::Cp437UpperCase("\x82t\x81"), "\x90T\x9A");  // e acute, u umlaut
  EXPECT_EQ(platform::Cp437UpperChar('{'), '{');
}

TEST(Cp437, ConsoleFormByLocale) {
  struct Case {
    std::string text;
    std::string utf8;   // in a UTF-8 locale
    std::string other;  // in any other
  };
  const Case cases[] = {
      {"plain", "plain", "plain"},
      // Shades, a block and a frame as the programs draw them in code page 437 ...
      {"\xb0\xb1\xb2\xdb \xc9\xcd\xbb\xba\xb3\xc4\xd9",
       "\u2591\u2592\u2593\u2588 \u2554\u2550\u2557\u2551\u2502\u2500\u2518", "#### +-+||-+"},
      // ... and in their UTF-8 form.
      {"\u2591\u2554\u2550\u2557", "\u2591\u2554\u2550\u2557", "#+-+"},
      // Letters beyond ASCII are not graphics: the locale's own set shows them.
      {"Stra\u00dfe", "Stra\u00dfe", "Stra\u00dfe"},
      {"caf\x82", "caf\u00e9", "caf\x82"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ConsoleForm(c.text, true), c.utf8) << c.text;
    EXPECT_EQ(platform::ConsoleForm(c.text, false), c.other) << c.text;
    // The short cut is taken only where nothing would change.
    EXPECT_TRUE(!platform::ShowsAsItIs(c.text, true) || c.utf8 == c.text) << c.text;
    EXPECT_TRUE(!platform::ShowsAsItIs(c.text, false) || c.other == c.text) << c.text;
  }
}

}  // namespace
