/*
 * Runs the built z3k as a separate process and checks what its caller sees: exit code, standard
 * output, standard error and the files it leaves. Each test makes its own scratch directory, which
 * RunZ3k uses as the current directory and as the root of drive C, so "\OUT" names a directory
 * inside it. A table covers wrong parameters; the tests after it cover the missing terminal,
 * progress marks, the overwrite question and Linux paths. Several tests run z3k more than once in
 * one directory, and there the later runs depend on the files left by the earlier ones.
 */
#include <gtest/gtest.h>

#include "z3k/tests/program_helpers.h"

namespace {

using z3k_test::RunZ3k;
using z3k_test::UsageLines;

// One wrong command line and the complaint expected for it. The name becomes part of the test's
// name, so it must be unique and free of spaces and punctuation.
struct ErrorCase {
  const char* name;
  std::vector<std::string> args;
  std::string message;  // after "Z3K : "
};

// Shows a failing case by its name instead of as a dump of the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class CommandLineErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineErrors, MessageUsageAndExitCode) {
  const ErrorCase& c = GetParam();
  testkit::ScratchDir dir;
  // Gives the cases a real input file, so that those naming prog.exe fail for their own reason and
  // not for a missing input.
  testkit::WriteFile(dir / "prog.exe", "program");
  auto result = RunZ3k(dir, c.args);
  EXPECT_EQ(result.exit_code, 1);
  // The whole of standard error is compared: the message first, then every usage line, with
  // nothing before, between or after them.
  std::vector<std::string> expected = {"Z3K : " + c.message};
  expected.insert(expected.end(), UsageLines().begin(), UsageLines().end());
  EXPECT_EQ(result.ErrLines(), expected);
  EXPECT_EQ(result.out, "");
  // Nothing was written.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// The added extension is upper case while the typed part keeps its case: "data" is reported as
// "data.Z3K". A name that has an extension, such as DATA.TXT, gets none. Drive D has no root
// because RunZ3k removes DOS_DRIVE_D from the environment. With three parameters, a third one that
// is no answer is taken as the output directory, which is how "D:\OUT" gets its message.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineErrors,
    ::testing::Values(
        ErrorCase{"OneParameter", {"E"}, "Invalid numbers of parameters"},
        ErrorCase{
            "FiveParameters", {"E", "prog.exe", "Y", "C:\\", "x"}, "Invalid numbers of parameters"},
        ErrorCase{"LongFirst", {"EN", "prog.exe"}, "Invalid first parameter \"EN\""},
        ErrorCase{"WrongLetter", {"x", "prog.exe"}, "Invalid first parameter \"x\""},
        // The missing file is reported before the letter.
        ErrorCase{"WrongLetterMissingFile", {"X", "missing"}, "\"missing\" not found"},
        ErrorCase{"DecodeAddsZ3k", {"D", "DATA"}, "\"DATA.Z3K\" not found"},
        ErrorCase{"DecodeKeepsExtension", {"D", "DATA.TXT"}, "\"DATA.TXT\" not found"},
        ErrorCase{"SplitAddsZ3k", {"s", "data"}, "\"data.Z3K\" not found"},
        ErrorCase{"CombineAdds001", {"C", "DATA"}, "\"DATA.001\" not found"},
        ErrorCase{"EncodeTakesNameAsIs", {"E", "DATA"}, "\"DATA\" not found"},
        ErrorCase{"DriveWithoutRoot",
                  {"E", "prog.exe", "D:\\OUT"},
                  "Invalid Output file \"D:\\OUT\" not found"},
        ErrorCase{"MissingOutputDir",
                  {"E", "prog.exe", "Y", "\\none"},
                  "Invalid Output file \"\\none\" not found"},
        ErrorCase{"OutputDirIsAFile",
                  {"E", "prog.exe", "N", "prog.exe"},
                  "Invalid Output file \"prog.exe\" not found"}),
    [](const auto& case_info) { return case_info.param.name; });

// Without parameters z3k is the menu; run without a terminal, it says why it cannot
// show it and how to use the command line instead.
TEST(CommandLine, WithoutParametersAndWithoutTerminalExplainsAndShowsTheUsage) {
  testkit::ScratchDir dir;
  auto result = RunZ3k(dir, {});
  EXPECT_EQ(result.exit_code, 1);
  std::vector<std::string> expected = {
      "Z3K : Cannot show the menu - no terminal to show the screen on"};
  expected.insert(expected.end(), UsageLines().begin(), UsageLines().end());
  EXPECT_EQ(result.ErrLines(), expected);
  EXPECT_EQ(result.out, "");
}

TEST(CommandLine, TypicalEncodeRun) {
  testkit::ScratchDir dir;
  std::filesystem::create_directory(dir / "Out");
  testkit::WriteFile(dir / "prog.exe", std::string(750, 'p'));  // step 10: 75 marks
  // Letters and answers work in lower case too, and "\OUT" finds the directory that was made as
  // "Out".
  auto result = RunZ3k(dir, {"e", "prog.exe", "y", "\\OUT"});
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{"Encoding : PROG.EXE --> PROG.Z3K", z3k_test::kScaleLine,
                                      z3k_test::Marks(75), "Encode finished"}));
  // The output name is upper case on disk, although the input was typed and stored in lower case.
  EXPECT_TRUE(testkit::Exists(dir / "Out" / "PROG.Z3K"));
}

// A terminal in a locale that is not UTF-8 cannot show the light shade: the marks are
// "#" there, and the encoded file is the same in every locale.
TEST(CommandLine, MarksAreAsciiOutsideUtf8AndTheFileIsTheSame) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "prog.exe", std::string(750, 'p'));  // 75 marks
  // Where the clock can be set, all runs get the same time, so a date in the encoded file cannot
  // make the comparison below fail.
  const std::string day = testkit::HaveFakeTime() ? "2026-03-10 09:59:00" : "";
  std::filesystem::create_directory(dir / "utf8");
  // The reference file goes to a directory of its own, because the runs in the loop write PROG.Z3K
  // to the current directory.
  ASSERT_EQ(RunZ3k(dir, {"E", "prog.exe", "\\utf8"}, std::nullopt, day).exit_code, 0);
  for (const char* locale : {"C", "POSIX"}) {
    // The Y is needed from the second locale on, when PROG.Z3K from the first is already there.
    auto result = RunZ3k(dir, {"E", "prog.exe", "Y"}, std::nullopt, day, locale);
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(result.OutLines(),
              (std::vector<std::string>{"Encoding : PROG.EXE --> PROG.Z3K", z3k_test::kScaleLine,
                                        std::string(75, '#'), "Encode finished"}))
        << locale;
    EXPECT_EQ(testkit::ReadFile(dir / "PROG.Z3K"), testkit::ReadFile(dir / "utf8" / "PROG.Z3K"));
  }
}

TEST(CommandLine, ThirdParameterIsAnswerOrOutputDirectory) {
  testkit::ScratchDir dir;
  std::filesystem::create_directory(dir / "out");
  testkit::WriteFile(dir / "prog.exe", "program");
  testkit::WriteFile(dir / "out" / "PROG.Z3K", "old");
  // With three parameters a directory is the output; the old file there is asked about.
  auto asked = RunZ3k(dir, {"E", "prog.exe", "\\out"}, "xn");
  EXPECT_EQ(asked.exit_code, 1);
  // The question is the whole output: after a refusal no "Encoding" line or scale follows.
  EXPECT_EQ(asked.OutLines(),
            (std::vector<std::string>{" File Exists --- Overwrite file PROG.Z3K   (Y or N) ? "}));
  EXPECT_EQ(testkit::ReadFile(dir / "out" / "PROG.Z3K"), "old");
  // With four, the third is the answer.
  auto refused = RunZ3k(dir, {"E", "prog.exe", "N", "\\out"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.OutLines(),
            (std::vector<std::string>{" File Exists - File was not overwritten."}));
  EXPECT_EQ(testkit::ReadFile(dir / "out" / "PROG.Z3K"), "old");
  auto replaced = RunZ3k(dir, {"E", "prog.exe", "Y", "\\out"});
  EXPECT_EQ(replaced.exit_code, 0);
  // The content is not checked further here; it is enough that "old" is gone.
  EXPECT_NE(testkit::ReadFile(dir / "out" / "PROG.Z3K"), "old");
}

TEST(CommandLine, OverwriteQuestionReadsKeysUntilYOrN) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "prog.exe", "program");
  testkit::WriteFile(dir / "PROG.Z3K", "old");
  // Standard input ends without an answer: no, and nothing is replaced.
  auto ended = RunZ3k(dir, {"E", "prog.exe"}, "abc");
  EXPECT_EQ(ended.exit_code, 1);
  EXPECT_EQ(testkit::ReadFile(dir / "PROG.Z3K"), "old");
  // The same holds when the test supplies no input at all.
  auto none = RunZ3k(dir, {"E", "prog.exe"});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_EQ(testkit::ReadFile(dir / "PROG.Z3K"), "old");
  auto yes = RunZ3k(dir, {"E", "prog.exe"}, "qy");
  EXPECT_EQ(yes.exit_code, 0);
  // Stops the test here if lines are missing, since the indexing below would read past the end of
  // the vector.
  ASSERT_GE(yes.OutLines().size(), 2u);
  EXPECT_EQ(yes.OutLines()[0], " File Exists --- Overwrite file PROG.Z3K   (Y or N) ? ");
  EXPECT_EQ(yes.OutLines()[1], "Encoding : PROG.EXE --> PROG.Z3K");
  EXPECT_NE(testkit::ReadFile(dir / "PROG.Z3K"), "old");
}

TEST(CommandLine, LinuxPathsWithLowerCaseNames) {
  testkit::ScratchDir dir;
  std::filesystem::create_directories(dir / "home" / "radio");
  std::filesystem::create_directories(dir / "tmp" / "out");
  // Random bytes take in control characters and values above 127, which a sample of plain text
  // would not test; the fixed seed keeps the run repeatable.
  const std::string program = z3k_test::RandomBytes(5000, 1);
  testkit::WriteFile(dir / "home" / "radio" / "prog.exe", program);
  const std::string out = (dir / "tmp" / "out").string();
  auto encoded = RunZ3k(dir, {"E", (dir / "home" / "radio" / "prog.exe").string(), "Y", out});
  ASSERT_EQ(encoded.exit_code, 0) << encoded.out;
  ASSERT_TRUE(testkit::Exists(dir / "tmp" / "out" / "PROG.Z3K"));
  // The decoder finds PROG.Z3K under the name typed in lower case, and a second run asks
  // before it replaces the PROG.EXE that the first one made.
  auto decoded = RunZ3k(dir, {"D", out + "/prog.z3k", out});
  ASSERT_EQ(decoded.exit_code, 0) << decoded.out;
  EXPECT_EQ(testkit::ReadFile(dir / "tmp" / "out" / "PROG.EXE"), program);
  // A third spelling, in mixed case, must find the same PROG.Z3K. The N then keeps the decoded
  // file, which shows in the exit code and the single line of output.
  auto again = RunZ3k(dir, {"D", out + "/Prog.Z3k", "N", out});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(again.OutLines(),
            (std::vector<std::string>{" File Exists - File was not overwritten."}));
}

}  // namespace
