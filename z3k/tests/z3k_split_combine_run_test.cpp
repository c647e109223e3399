/*
 * Runs the split (S) and combine (C) commands of z3k on scratch directories and checks exit codes,
 * console lines and the files left behind. The split tests write plain generated lines and rebuild
 * the expected pieces from them, while the combine tests mostly start from EncodeAndSplit, which
 * leaves DATA.Z3K and the pieces DATA.001 to DATA.003. The two case tables drive one test body
 * each: a SizeCase is typed at the size question, a CombineCase damages the pieces between split
 * and combine. Line counts are tied together throughout by one rule, 14 text lines to a kilobyte,
 * so changing a text's length or a split size changes the piece counts expected.
 */
#include <gtest/gtest.h>

#include <functional>

#include "z3k/tests/program_helpers.h"

namespace {

namespace fs = std::filesystem;
using z3k_test::RunZ3k;

// The clock given to z3k, so that the date in the piece headers is known: it shows there as
// 07/06/89.
const std::string kDay = "1989-07-06 12:00:00";

std::vector<std::string> Lines(const fs::path& path) {
  return testkit::DosLines(testkit::ReadFile(path));
}

// A text of `count` lines of varied lengths, standing in for an encoded text.
std::vector<std::string> TextLines(size_t count) {
  // Line i has 20 + i % 52 characters, so 20 to 71, all of the letter 'a' + i % 26. Neighbouring
  // lines differ in both length and letter, so a lost or swapped line shows in the comparison.
  std::vector<std::string> lines;
  for (size_t i = 0; i < count; ++i) lines.push_back(std::string(20 + i % 52, 'a' + i % 26));
  return lines;
}

// Adds up the characters of the lines in [from, to), line ends left out. It does not wrap at 16
// bits as z3k's sums do; the pieces summed here have at most 14 lines of 71 characters, 994 in
// all, so the two agree.
int Sum(const std::vector<std::string>& lines, size_t from, size_t to) {
  int sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<int>(lines[i].size());
  return sum;
}

// `piece_lines` gives the text lines of each piece in order, without header and end line; they
// must add up to `lines`.
struct PieceCase {
  size_t lines;
  std::vector<size_t> piece_lines;
};

TEST(Split, PiecesOfOneKilobyteHold14Lines) {
  if (!testkit::HaveFakeTime())
    GTEST_SKIP() << "faketime is not installed";
  // 28 lines fill two pieces exactly and must not leave an empty third, 29 spill one line into a
  // third, and 5 stay in a single short piece.
  for (const PieceCase& c :
       {PieceCase{28, {14, 14}}, PieceCase{29, {14, 14, 1}}, PieceCase{5, {5}}}) {
    testkit::ScratchDir dir;
    auto text = TextLines(c.lines);
    // The name is written in small letters and given as PROG without its extension; z3k still
    // finds it, and reports it as PROG.Z3K.
    testkit::WriteFile(dir / "prog.z3k", testkit::DosText(text));
    auto result = RunZ3k(dir, {"S", "PROG", "1"}, std::nullopt, kDay);
    ASSERT_EQ(result.exit_code, 0) << result.out;
    const std::string total = z3k_test::ThreeDigitsForTest(c.piece_lines.size());
    std::vector<std::string> console = {"Split : Calculating for PROG.Z3K"};
    size_t first = 0;
    for (size_t p = 0; p < c.piece_lines.size(); ++p) {
      const std::string number = z3k_test::ThreeDigitsForTest(p + 1);
      console.push_back("Split [PROG.Z3K] : Creating PROG." + number + " of " + total + " (1 K)");
      const std::string stamp = "PROG.Z3K : 07/06/89] " + number + " of " + total + ")";
      std::vector<std::string> expected = {"(Z3KSPLIT - [" + stamp};
      expected.insert(expected.end(), text.begin() + first,
                      text.begin() + first + c.piece_lines[p]);
      expected.push_back("(Z3KSPLIT - END [" + stamp + " <" +
                         std::to_string(Sum(text, first, first + c.piece_lines[p])) + ">");
      EXPECT_EQ(Lines(dir / ("PROG." + number)), expected) << c.lines;
      // Moves to the first text line of the next piece; the slices and sums above all count from
      // here.
      first += c.piece_lines[p];
    }
    console.insert(console.end(), {"", "Split finished"});
    EXPECT_EQ(result.OutLines(), console);
    EXPECT_FALSE(
        testkit::Exists(dir / ("PROG." + z3k_test::ThreeDigitsForTest(c.piece_lines.size() + 1))));
  }
}

// One answer to the size question and its outcome; `name` also becomes part of the test's name, so
// it must be unique and made of letters and digits.
struct SizeCase {
  const char* name;
  std::string answer;  // typed at the question
  int exit_code;
  std::string last_line;
  size_t pieces;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct, so it must stay in the namespace of SizeCase.
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.name;
}

class SplitSizeAnswers : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SplitSizeAnswers, AreReadAsTheyShould) {
  const SizeCase& c = GetParam();
  testkit::ScratchDir dir;
  fs::create_directory(dir / "out");
  testkit::WriteFile(dir / "PROG.Z3K", testkit::DosText(TextLines(40)));  // 2 K
  // With no size among the arguments z3k asks for one. The pieces go to a directory of their own,
  // so counting its entries counts the pieces.
  auto result = RunZ3k(dir, {"S", "PROG.Z3K", "\\out"}, c.answer);
  EXPECT_EQ(result.exit_code, c.exit_code) << result.out;
  auto out = z3k_test::ConsoleLines(result);
  ASSERT_FALSE(out.empty());
  // When the answer is empty or the input ends, nothing follows the question, so it is the first
  // and the last line at once.
  EXPECT_EQ(out.front(), "File size is 2 K-Bytes, enter split size in K : ");
  EXPECT_EQ(out.back(), c.last_line);
  EXPECT_EQ(static_cast<size_t>(std::distance(fs::directory_iterator(dir / "out"), {})), c.pieces);
}

// The 40 lines make 2 pieces at 2 K (28 + 12) and 3 at 1 K (14 + 14 + 12). The piece count
// therefore tells which size was used: 2.5 is cut to 2, while 0, -4 and $1 all give 1 K.
INSTANTIATE_TEST_SUITE_P(
    Answers, SplitSizeAnswers,
    ::testing::Values(
        SizeCase{"Fraction", "2.5\n", 0, "Split finished", 2},
        SizeCase{"WrongCharacter", "2x\n", 1, "Z3K : Invalid Character in Size", 0},
        SizeCase{"Zero", "0\n", 0, "Split finished", 3},
        SizeCase{"Negative", "-4\n", 0, "Split finished", 3},
        SizeCase{"Hexadecimal", "$1\n", 0, "Split finished", 3},
        SizeCase{"Empty", "\n", 1, "File size is 2 K-Bytes, enter split size in K : ", 0},
        SizeCase{"InputEnded", "", 1, "File size is 2 K-Bytes, enter split size in K : ", 0}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(Split, SizeReportedAsItIsUsed) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "PROG.Z3K", testkit::DosText(TextLines(40)));
  auto fraction = RunZ3k(dir, {"S", "PROG"}, "2.5\n");
  // The question takes a line of its own, so the first "Creating" message is at index 2, not at 1
  // as when the size is an argument.
  ASSERT_GE(fraction.OutLines().size(), 3u);
  EXPECT_EQ(fraction.OutLines()[2], "Split [PROG.Z3K] : Creating PROG.001 of 002 (2 K)");
  // The pieces of the first run are still there. They are replaced without a question, so the "0"
  // reaches the size question.
  auto zero = RunZ3k(dir, {"S", "PROG"}, "0\n");
  ASSERT_GE(zero.OutLines().size(), 3u);
  EXPECT_EQ(zero.OutLines()[2], "Split [PROG.Z3K] : Creating PROG.001 of 003 (1 K)");
}

TEST(Split, MoreThan999PiecesAreRefusedBeforeAnyIsWritten) {
  testkit::ScratchDir dir;
  // 14000 lines at 14 to the piece make 1000 pieces, one more than a three-digit number can count.
  testkit::WriteFile(dir / "BIG.Z3K", testkit::DosText(TextLines(14000)));
  auto result = RunZ3k(dir, {"S", "BIG", "1"});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.ErrLines().back(),
            "Z3K : Error - 1000 pieces of 1 K needed, at most 999: choose a larger split size");
  // The one entry left is BIG.Z3K itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 1);
}

// A real file encoded and split into three pieces of 2 K in `dir`.
std::string EncodeAndSplit(const testkit::ScratchDir& dir) {
  // At 2 K a piece holds 28 lines, so the 72 lines split into 28, 28 and 16.
  std::string bytes = z3k_test::RandomBytes(4000, 8);  // 72 lines of encoded text
  testkit::WriteFile(dir / "data.bin", bytes);
  auto encoded = RunZ3k(dir, {"E", "data.bin"});
  // The checks are EXPECT, since ASSERT can only be used in a function that returns void; after a
  // failure here the caller carries on.
  EXPECT_EQ(encoded.exit_code, 0) << encoded.out;
  auto split = RunZ3k(dir, {"S", "DATA", "2"});
  EXPECT_EQ(split.exit_code, 0) << split.out;
  // Only 003 and 004 are looked at, because one test has the second piece under the name data.002.
  EXPECT_TRUE(testkit::Exists(dir / "DATA.003"));
  EXPECT_FALSE(testkit::Exists(dir / "DATA.004"));
  return bytes;
}

TEST(Combine, SplitPiecesComeBackToTheEncodedTextAndTheFile) {
  testkit::ScratchDir dir;
  const std::string bytes = EncodeAndSplit(dir);
  // Combining into another directory keeps the original DATA.Z3K for the comparison and avoids the
  // question about overwriting it.
  fs::create_directory(dir / "joined");
  auto combined = RunZ3k(dir, {"c", "data", "\\joined"});
  ASSERT_EQ(combined.exit_code, 0) << combined.out;
  EXPECT_EQ(combined.OutLines(), (std::vector<std::string>{
                                     "Combine : Calculating for DATA",
                                     "Combine [DATA.Z3K] : Combining DATA.001 of 003",
                                     "Combine [DATA.Z3K] : Combining DATA.002 of 003",
                                     "Combine [DATA.Z3K] : Combining DATA.003 of 003",
                                     "",
                                     "Combine finished",
                                 }));
  EXPECT_EQ(testkit::ReadFile(dir / "joined" / "DATA.Z3K"), testkit::ReadFile(dir / "DATA.Z3K"));
  fs::create_directory(dir / "back");
  auto decoded = RunZ3k(dir, {"D", "\\joined\\DATA", "\\back"});
  ASSERT_EQ(decoded.exit_code, 0) << decoded.out;
  // Comparing with == inside EXPECT_TRUE keeps a failure from printing 4000 random bytes.
  EXPECT_TRUE(testkit::ReadFile(dir / "back" / "DATA.BIN") == bytes);
  // The combined file is asked about; pieces are replaced without a question.
  auto refused = RunZ3k(dir, {"C", "DATA.001", "N", "\\joined"});
  // The first combine left DATA.Z3K in "joined", so with N the run stops there, and the refusal is
  // all it prints.
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.OutLines(),
            (std::vector<std::string>{" File Exists - File was not overwritten."}));
  auto split_again = RunZ3k(dir, {"S", "DATA", "2"});
  EXPECT_EQ(split_again.exit_code, 0);
}

// A piece left by an earlier split under a name in other letters is replaced, not
// joined by a second piece of the same name.
TEST(Split, ReplacesAnOldPieceNamedInOtherLetters) {
  testkit::ScratchDir dir;
  testkit::WriteFile(dir / "data.002", "old");
  EncodeAndSplit(dir);
  EXPECT_FALSE(testkit::Exists(dir / "DATA.002"));
  EXPECT_TRUE(testkit::ReadFile(dir / "data.002").starts_with("(Z3KSPLIT - [DATA.Z3K : "));
}

TEST(Combine, PieceSumsWrapAt16Bits) {
  testkit::ScratchDir dir;
  std::vector<std::string> text(600, std::string(71, 'w'));
  testkit::WriteFile(dir / "WIDE.Z3K", testkit::DosText(text));
  // 40 K hold 40 * 14 = 560 lines, which leaves 40 for the second piece. The clock is not set
  // here, so the date expected below is cut from the header itself: "(Z3KSPLIT - [WIDE.Z3K : " has
  // 24 characters and the date 8.
  ASSERT_EQ(RunZ3k(dir, {"S", "WIDE", "40"}).exit_code, 0);
  // 560 lines of 71 characters: 39760, held in 16 bits.
  EXPECT_EQ(Lines(dir / "WIDE.001").back(),
            "(Z3KSPLIT - END [WIDE.Z3K : " + Lines(dir / "WIDE.001").front().substr(24, 8) +
                "] 001 of 002) <-25776>");
  fs::create_directory(dir / "joined");
  // The combine has to wrap its own sum in the same way, 39760 - 65536 = -25776, or it would
  // report a character count error for an undamaged piece.
  auto combined = RunZ3k(dir, {"C", "WIDE", "\\joined"});
  EXPECT_EQ(combined.exit_code, 0) << combined.out;
  EXPECT_EQ(Lines(dir / "joined" / "WIDE.Z3K"), text);
}

// `damage` runs after the split and before the combine. `last_lines` is compared with the end of
// the console output only, so a case lists just the lines that matter to it.
struct CombineCase {
  const char* name;
  std::function<void(const testkit::ScratchDir&)> damage;
  int exit_code;
  std::vector<std::string> last_lines;
  std::string output = "DATA.Z3K";  // the combined file, on success
};

void PrintTo(const CombineCase& c, std::ostream* os) {
  *os << c.name;
}

class CombineDamage : public ::testing::TestWithParam<CombineCase> {};

// Reads a piece as lines, lets `edit` change them in place and writes them back under the same
// name.
void EditPiece(const testkit::ScratchDir& dir, const std::string& name,
               const std::function<void(std::vector<std::string>&)>& edit) {
  auto lines = Lines(dir / name);
  edit(lines);
  testkit::WriteFile(dir / name, testkit::DosText(lines));
}

TEST_P(CombineDamage, IsReported) {
  const CombineCase& c = GetParam();
  testkit::ScratchDir dir;
  EncodeAndSplit(dir);
  fs::create_directory(dir / "out");
  c.damage(dir);
  auto result = RunZ3k(dir, {"C", "DATA", "\\out"});
  EXPECT_EQ(result.exit_code, c.exit_code) << result.out;
  auto out = z3k_test::ConsoleLines(result);
  ASSERT_GE(out.size(), c.last_lines.size()) << result.out;
  EXPECT_EQ(std::vector<std::string>(out.end() - c.last_lines.size(), out.end()), c.last_lines);
  // Success means the same bytes as the original, whatever name the header gave the file; for a
  // failure only the exit code and the messages are checked.
  if (c.exit_code == 0) {
    EXPECT_EQ(testkit::ReadFile(dir / "out" / c.output), testkit::ReadFile(dir / "DATA.Z3K"));
  }
}

const auto kRemoveLine = [](std::vector<std::string>& l) { l.erase(l.begin() + 5); };
const auto kNineMailLines = [](std::vector<std::string>& l) {
  l.insert(l.begin(), 9, "R:891231/1200z @:QK0QVX");
};
std::function<void(const testkit::ScratchDir&)> MailLinesAhead(const char* piece, size_t count) {
  // Captures by value, as the function runs long after MailLinesAhead has returned; `piece` is
  // copied as a pointer only, so it must point to a string literal or something else that lasts.
  return [=](const testkit::ScratchDir& dir) {
    EditPiece(dir, piece, [=](auto& l) { l.insert(l.begin(), count, "R:891231/1200z @:QK0QVX"); });
  };
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CombineDamage,
    ::testing::Values(
        CombineCase{
            "MissingMiddlePiece",
            [](const auto& dir) { fs::remove(dir / "DATA.002"); },
            1,
            {"Combine [DATA.Z3K] : Combining DATA.001 of 003", "Z3K : Can't find \"DATA.002\""}},
        CombineCase{"MissingLastPieceStopsBeforeWriting",
                    [](const auto& dir) { fs::remove(dir / "DATA.003"); },
                    1,
                    {"Combine : Calculating for DATA", "Z3K : Can't find \"DATA.003\""}},
        CombineCase{"LineRemoved",
                    [](const auto& dir) { EditPiece(dir, "DATA.002", kRemoveLine); },
                    1,
                    {"Combine [DATA.Z3K] : Combining DATA.002 of 003", "",
                     "Z3K : ERROR - Character Count Error in : \"DATA.002\"",
                     "in piece 002 of 003, 1 line missing between lines 1 and 29 of \"DATA.002\""}},
        CombineCase{
            "EndLineRemoved",
            [](const auto& dir) { EditPiece(dir, "DATA.002", [](auto& l) { l.pop_back(); }); },
            1,
            {"Z3K : Z3KSPLIT End line not encounted before EOF",
             "in piece 002 of 003, begun at line 1 of \"DATA.002\": the file ended after "
             "line 29, before its end line"}},
        CombineCase{"NoHeaderInFirstPiece",
                    [](const auto& dir) {
                      EditPiece(dir, "DATA.001", [](auto& l) { l.erase(l.begin()); });
                    },
                    1,
                    {"Z3K :  Z3KSPLIT header not found within first 10 lines "}},
        // The first piece's header must be among its first 10 lines, a later one among
        // its first 11.
        CombineCase{"TenMailLinesAheadOfTheFirstHeader",
                    MailLinesAhead("DATA.001", 10),
                    1,
                    {"Z3K :  Z3KSPLIT header not found within first 10 lines "}},
        CombineCase{"TenMailLinesAheadOfALaterHeader",
                    MailLinesAhead("DATA.002", 10),
                    0,
                    {"Combine finished"}},
        CombineCase{"ElevenMailLinesAheadOfALaterHeader",
                    MailLinesAhead("DATA.003", 11),
                    1,
                    {"Z3K :  Z3KSPLIT header not found within first 10 lines "}},
        CombineCase{"HeaderNameWithDriveAndDirectory",
                    [](const auto& dir) {
                      EditPiece(dir, "DATA.001", [](auto& l) {
                        // Only the first header is renamed, and the later ones still say DATA.Z3K:
                        // the first piece names the output. Drive and directory are dropped, so
                        // the file lands in "out" as NEW.Z3K.
                        l.front().replace(l.front().find("DATA.Z3K"), 8, "C:\\X\\NEW.Z3K");
                      });
                    },
                    0,
                    {"Combine [NEW.Z3K] : Combining DATA.003 of 003", "", "Combine finished"},
                    "NEW.Z3K"},
        CombineCase{"NineMailLinesAheadOfHeaders",
                    [](const auto& dir) {
                      EditPiece(dir, "DATA.001", kNineMailLines);
                      EditPiece(dir, "DATA.003", kNineMailLines);
                    },
                    0,
                    {"Combine finished"}},
        CombineCase{"EndLineWithoutSum",
                    [](const auto& dir) {
                      EditPiece(dir, "DATA.002", [](auto& l) {
                        // Cuts "<sum>" off but leaves a complete end line, so the piece still ends
                        // properly and its sum is merely not checked.
                        l.back() = l.back().substr(0, l.back().find(" <"));
                      });
                    },
                    0,
                    {"Combine [DATA.Z3K] : Combining DATA.002 of 003",
                     "WARNING - Character Count Missing - Will continue without file check",
                     "Combine [DATA.Z3K] : Combining DATA.003 of 003", "", "Combine finished"}},
        CombineCase{"TotalUnreadable",
                    [](const auto& dir) {
                      EditPiece(dir, "DATA.001", [](auto& l) {
                        // Replaces the closing "003)" with "x3)", so the header reads "001 of x3)"
                        // and the total is no number.
                        l.front() = l.front().substr(0, l.front().size() - 4) + "x3)";
                      });
                    },
                    1,
                    {"Z3K : Invalid Z3KSPLIT header in \"DATA.001\""}}),
    [](const auto& case_info) { return case_info.param.name; });

}  // namespace
