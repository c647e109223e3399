/*
 * Checks the path, name, date and number helpers against fixed inputs and exact expected results,
 * without touching the disk. Path splitting runs as a parameterised suite, where each table row
 * becomes a separately named test; number reading loops over a local table inside one test. The
 * tests share no state, so they can run in any order.
 */
#include "z3k/names.h"

#include <gtest/gtest.h>

#include <limits>

#include "z3k/line_fields.h"
#include "z3k/numbers.h"

namespace {

struct SplitCase {
  const char* name;
  std::string path;
  std::string dir;
  std::string file;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SplitCase. A failing case then prints its label instead of a dump of the struct.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.name;
}

class SplitPathCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathCases, GivesDirectoryAndName) {
  const SplitCase& c = GetParam();
  z3k::PathParts parts = z3k::SplitPath(c.path);
  EXPECT_EQ(parts.dir, c.dir);
  EXPECT_EQ(parts.name, c.file);
}

// The lambda turns each row's label into a test name suffix, so labels must be unique and hold
// only letters, digits or underscores. The literal after \x81 is split because a hex escape would
// also take in the "be" of "ber".
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitPathCases,
    ::testing::Values(
        SplitCase{"NameOnly", "prog.exe", "", "PROG.EXE"},
        SplitCase{"DriveAndDirs", "c:\\data\\sub\\prog.exe", "C:\\DATA\\SUB\\", "PROG.EXE"},
        SplitCase{"DriveOnly", "a:prog.exe", "A:", "PROG.EXE"},
        SplitCase{"ForwardSlashes", "radio/in/prog.exe", "RADIO/IN/", "PROG.EXE"},
        // Linux directories are found by their exact names, so they keep their case.
        SplitCase{"LinuxPath", "/home/op/Radio/prog.exe", "/home/op/Radio/", "PROG.EXE"},
        SplitCase{"LinuxColonIsText", "/tmp/a:b/x:y.txt", "/tmp/a:b/", "X:Y.TXT"},
        SplitCase{"LongNameKeptWhole", "/tmp/a-rather-long-name.tar.gz", "/tmp/",
                  "A-RATHER-LONG-NAME.TAR.GZ"},
        SplitCase{"Cp437Letters",
                  "\x81"
                  "ber.txt",
                  "",
                  "\x9a"
                  "BER.TXT"},
        // In UTF-8 the code page rule would change bytes inside the letters.
        SplitCase{"Utf8Letters", "\xc3\xa4rger.txt", "", "\xc3\xa4RGER.TXT"},
        SplitCase{"DirectoryOnly", "c:\\data\\", "C:\\DATA\\", ""}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(Names, OutputDirectoryGetsTheSeparatorOfItsKind) {
  EXPECT_EQ(z3k::WithDirSeparator("D:\\OUT"), "D:\\OUT\\");
  EXPECT_EQ(z3k::WithDirSeparator("C:\\"), "C:\\");
  EXPECT_EQ(z3k::WithDirSeparator("/tmp/out"), "/tmp/out/");
  EXPECT_EQ(z3k::WithDirSeparator("/tmp/out/"), "/tmp/out/");
}

TEST(Names, HeaderNameHoldsNoFieldEnds) {
  EXPECT_EQ(z3k::HeaderName("PROG.EXE"), "PROG.EXE");
  EXPECT_EQ(z3k::HeaderName("MY FILE.TXT"), "MY_FILE.TXT");
  // Five characters become five underscores: replacement is one for one, so the length stays the
  // same.
  EXPECT_EQ(z3k::HeaderName("A:B\\C<D>E\tF"), "A_B_C_D_E_F");
}

TEST(Names, CreatableNames) {
  EXPECT_TRUE(z3k::IsCreatableName("NAME.EXT"));
  EXPECT_TRUE(z3k::IsCreatableName(".HIDDEN"));
  // Joined up, \x01B would be the single byte 0x1B, hence the split literal.
  for (const char* bad : {"", ".", "..",
                          "A\x01"
                          "B",
                          "A/B"}) {
    EXPECT_FALSE(z3k::IsCreatableName(bad)) << bad;
  }
}

TEST(Names, DateAndNumbers) {
  EXPECT_EQ(z3k::DateText({1989, 6, 30, 12, 0, 0, 0, 5}), "06/30/89");
  EXPECT_EQ(z3k::DateText({2026, 1, 2, 0, 0, 0, 0, 5}), "01/02/26");
  EXPECT_EQ(z3k::DateText({1999, 12, 31, 0, 0, 0, 0, 5}), "12/31/99");
  EXPECT_EQ(z3k::DateText({2000, 1, 1, 0, 0, 0, 0, 6}), "01/01/00");
  EXPECT_EQ(z3k::ThreeDigits(1), "001");
  EXPECT_EQ(z3k::ThreeDigits(120), "120");
  // Three digits is a minimum width: larger numbers are not cut.
  EXPECT_EQ(z3k::ThreeDigits(1234), "1234");
  // Halves go upward: files under 38 bytes have progress step 0.
  EXPECT_EQ(z3k::RoundedQuotient(37, 75), 0u);
  EXPECT_EQ(z3k::RoundedQuotient(38, 75), 1u);
  // An exact half, 1.5, goes up to 2.
  EXPECT_EQ(z3k::RoundedQuotient(1536, 1024), 2u);
}

struct NumberCase {
  const char* text;
  bool ok;
  std::int64_t value;
  // Zero-based index where reading ended: the text's length on success, otherwise the offending
  // character, or the length if digits are missing.
  size_t stop;
};

TEST(Names, WholeNumbersReadAsTheRunTimeReadsThem) {
  // 2147483648 is one above this limit, so reading stops at its last digit, index 9.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  const NumberCase cases[] = {
      {"12", true, 12, 2},
      {"  12", true, 12, 4},
      {"+5", true, 5, 2},
      {"-3", true, -3, 2},
      {"$1F", true, 31, 3},
      {"-$10", true, -16, 4},
      {"2.5", false, 0, 1},
      {"2x", false, 0, 1},
      {"12 ", false, 0, 2},
      {"", false, 0, 0},
      {"-", false, 0, 1},
      {"$", false, 0, 1},
      {"2147483647", true, kLimit, 10},
      {"2147483648", false, 0, 9},
  };
  for (const NumberCase& c : cases) {
    z3k::WholeNumber number = z3k::ReadWholeNumber(c.text, kLimit);
    EXPECT_EQ(number.ok, c.ok) << c.text;
    // Rows that fail hold a filler value, so only stop is compared for them.
    if (c.ok) {
      EXPECT_EQ(number.value, c.value) << c.text;
    }
    EXPECT_EQ(number.stop, c.stop) << c.text;
  }
}

}  // namespace
