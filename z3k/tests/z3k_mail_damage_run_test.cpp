// What packet mail does to an encoded text and its pieces on the way, tried on random
// bytes, on text and on data with runs of zeros: each repairable case comes back byte
// for byte with exit code 0 and says what it restored; each other case exits with 1 and
// names the piece and the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <tuple>

#include "z3k/tests/program_helpers.h"

namespace {

namespace fs = std::filesystem;
using z3k_test::RunZ3k;
using Lines = std::vector<std::string>;

struct DataKind {
  const char* name;
  std::string bytes;
};

const std::vector<DataKind>& DataKinds() {
  static const std::vector<DataKind> kinds = [] {
    std::string zero_runs;
    for (unsigned i = 0; i < 8; ++i)
      zero_runs += z3k_test::RandomBytes(700, i) + std::string(300 + 40 * i, '\0');
    return std::vector<DataKind>{{"random", z3k_test::RandomBytes(12000, 3)},
                                 {"text", z3k_test::SampleText(12000)},
                                 {"zero runs", zero_runs}};
  }();
  return kinds;
}

std::string StripTrailingBlanks(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

// Joins lines with `end`, as a capture or a mail program stores them.
std::string Joined(const Lines& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// Encodes `bytes` as DATA.BIN and splits the text into 1-K pieces; the lines of each.
struct Encoded {
  Lines text;
  std::vector<Lines> pieces;
};

Encoded EncodeAndSplit(const testkit::ScratchDir& dir, const std::string& bytes) {
  fs::create_directory(dir / "orig");
  testkit::WriteFile(dir / "orig" / "data.bin", bytes);
  EXPECT_EQ(RunZ3k(dir, {"E", "\\orig\\data.bin", "Y", "\\orig"}).exit_code, 0);
  EXPECT_EQ(RunZ3k(dir, {"S", "\\orig\\DATA.Z3K", "1", "\\orig"}).exit_code, 0);
  Encoded encoded;
  encoded.text = testkit::DosLines(testkit::ReadFile(dir / "orig" / "DATA.Z3K"));
  for (size_t n = 1; testkit::Exists(dir / "orig" / ("DATA." + z3k_test::ThreeDigitsForTest(n)));
       ++n)
    encoded.pieces.push_back(testkit::DosLines(
        testkit::ReadFile(dir / "orig" / ("DATA." + z3k_test::ThreeDigitsForTest(n)))));
  return encoded;
}

// The body line that a damage is done to: the first of full length that is not all
// blanks, so that it has no twin among the lines of a zero run.
size_t FullLineOf(const Lines& piece) {
  for (size_t i = 2; i + 1 < piece.size(); ++i)
    if (piece[i].size() == 71 && piece[i] != std::string(71, ' '))
      return i;
  return 1;
}

struct CaptureCase {
  const char* name;
  // Makes the capture file from the pieces; the pieces may be changed first.
  std::function<std::string(std::vector<Lines>&)> capture;
  int exit_code;
  std::vector<std::string> said;  // each of these stands in some line of the console
};

// A capture as a terminal would log it: every piece in a message of its own, with mail
// headers and a signature, in the order `order` gives.
std::string MailCapture(const std::vector<Lines>& pieces, std::vector<size_t> order,
                        const std::string& end, bool strip) {
  Lines lines;
  for (size_t i : order) {
    lines.insert(lines.end(), {"From: QK0QVX", "Subject: DATA " + std::to_string(i + 1), "",
                               "R:261231/2300Z @:QK0QVX.#QVX.DEU.EU"});
    for (const std::string& line : pieces[i])
      lines.push_back(strip ? StripTrailingBlanks(line) : line);
    lines.insert(lines.end(), {"73 de QK0QVX", ""});
  }
  return Joined(lines, end);
}

std::vector<size_t> Shuffled(size_t count) {
  std::vector<size_t> order(count);
  for (size_t i = 0; i < count; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));
  return order;
}

// The lines of `piece` under the header and end line of another piece: " NNN of TTT"
// in place of the piece's own.
Lines AsPiece(Lines piece, const std::string& number_of_total) {
  for (size_t at : {size_t{0}, piece.size() - 1}) {
    std::string& line = piece[at];
    line.replace(line.find(" of ") - 4, 11, number_of_total);
  }
  return piece;
}

class CaptureDamage : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(CaptureDamage, IsRepairedOrNamed) {
  const CaptureCase& c = GetParam();
  for (const DataKind& kind : DataKinds()) {
    SCOPED_TRACE(kind.name);
    testkit::ScratchDir dir;
    Encoded encoded = EncodeAndSplit(dir, kind.bytes);
    ASSERT_GE(encoded.pieces.size(), 5u);
    testkit::WriteFile(dir / "CAPTURE.TXT", c.capture(encoded.pieces));
    fs::create_directory(dir / "out");
    auto combined = RunZ3k(dir, {"C", "CAPTURE.TXT", "\\out"});
    EXPECT_EQ(combined.exit_code, c.exit_code) << combined.out << combined.err;
    const std::string console = combined.out + combined.err;
    for (const std::string& said : c.said)
      EXPECT_NE(console.find(said), std::string::npos) << said << "\n" << console;
    if (c.exit_code != 0) {
      EXPECT_FALSE(testkit::Exists(dir / "out" / "DATA.Z3K"));
      continue;
    }
    EXPECT_EQ(testkit::DosLines(testkit::ReadFile(dir / "out" / "DATA.Z3K")), encoded.text);
    auto decoded = RunZ3k(dir, {"D", "\\out\\DATA.Z3K", "\\out"});
    EXPECT_EQ(decoded.exit_code, 0) << decoded.out << decoded.err;
    EXPECT_TRUE(testkit::ReadFile(dir / "out" / "DATA.BIN") == kind.bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureDamage,
    ::testing::Values(
        CaptureCase{"ShuffledWithHeadersCrLf",
                    [](auto& p) { return MailCapture(p, Shuffled(p.size()), "\r\n", false); },
                    0,
                    {"Combine finished"}},
        CaptureCase{"CrOnlyAndStripped",
                    [](auto& p) { return MailCapture(p, Shuffled(p.size()), "\r", true); },
                    0,
                    {"Combine finished"}},
        CaptureCase{"LfOnlyStrippedAndDoubled",
                    [](auto& p) {
                      std::vector<size_t> order = Shuffled(p.size());
                      order.push_back(order.front());
                      return MailCapture(p, order, "\n", true);
                    },
                    0,
                    {"Combine finished"}},
        CaptureCase{"MixedLineEnds",
                    [](auto& p) {
                      std::string capture;
                      const char* ends[] = {"\r\n", "\n", "\r"};
                      for (size_t i = 0; i < p.size(); ++i)
                        capture += MailCapture(p, {i}, ends[i % 3], i % 2 == 0);
                      return capture;
                    },
                    0,
                    {"Combine finished"}},
        // A piece whose message was cut short, and sent again later.
        CaptureCase{"CutShortAndSentAgain",
                    [](auto& p) {
                      Lines cut(p[2].begin(), p[2].begin() + 6);
                      std::string capture = MailCapture({cut}, {0}, "\r\n", false);
                      return capture + MailCapture(p, Shuffled(p.size()), "\r\n", false);
                    },
                    0,
                    {"Combine finished"}},
        // The capture holds, ahead of the pieces, the first piece of another text and a
        // piece of another split of a text of the same name: another size, or another
        // day. Their sums agree, but their lines are not those of this split.
        CaptureCase{"PiecesOfAnotherSplitAhead",
                    [](auto& p) {
                      const std::string total = " of " + z3k_test::ThreeDigitsForTest(p.size());
                      Lines other_size = AsPiece(p[2], " 002 of 009");
                      Lines other_day = AsPiece(p[3], " 002" + total);
                      for (size_t at : {size_t{0}, other_day.size() - 1})
                        other_day[at].replace(other_day[at].find(" : ") + 3, 8, "01/02/27");
                      Lines other_text = p[0];
                      for (size_t at : {size_t{0}, other_text.size() - 1})
                        other_text[at].replace(other_text[at].find("DATA.Z3K"), 8, "OTHER.Z3K");
                      std::string capture = MailCapture({other_text, other_size, other_day},
                                                        {0, 1, 2}, "\r\n", false);
                      return capture + MailCapture(p, Shuffled(p.size()), "\r\n", false);
                    },
                    0,
                    {"Combine finished"}},
        CaptureCase{
            "HeaderTotalDamaged",
            [](auto& p) {
              p[3][0] = AsPiece(p[3], " 004 of 0O9")[0];
              return MailCapture(p, Shuffled(p.size()), "\r\n", false);
            },
            1,
            {"Z3K : piece 004 of 0", "passed over 1 piece header of DATA.Z3K from another split"}},
        CaptureCase{"CutShortOnly",
                    [](auto& p) {
                      p[2].resize(6);
                      return MailCapture(p, Shuffled(p.size()), "\r\n", false);
                    },
                    1,
                    {"Z3K : Z3KSPLIT End line not encounted before EOF", "in piece 003 of 0",
                     "before its end line"}},
        CaptureCase{"PiecesMissing",
                    [](auto& p) {
                      std::vector<size_t> order;
                      for (size_t i = 0; i < p.size(); ++i)
                        if (i != 1 && i != 3)
                          order.push_back(i);
                      return MailCapture(p, order, "\r\n", false);
                    },
                    1,
                    {"Z3K : piece 002 of 0", "piece 004 of 0"}},
        CaptureCase{"LineLost",
                    [](auto& p) {
                      p[2].erase(p[2].begin() + 5);
                      return MailCapture(p, Shuffled(p.size()), "\r\n", false);
                    },
                    1,
                    {"Z3K : ERROR - Character Count Error in : \"CAPTURE.TXT\"",
                     "in piece 003 of 0", "1 line missing between lines"}},
        CaptureCase{"CharacterLost",
                    [](auto& p) {
                      p[2][FullLineOf(p[2])].erase(30, 1);
                      return MailCapture(p, Shuffled(p.size()), "\r\n", false);
                    },
                    1,
                    {"in piece 003 of 0", "holds 70 characters, not 71"}},
        CaptureCase{"LineDoubled",
                    [](auto& p) {
                      size_t at = FullLineOf(p[1]);
                      p[1].insert(p[1].begin() + static_cast<long>(at), p[1][at]);
                      return MailCapture(p, Shuffled(p.size()), "\r\n", false);
                    },
                    1,
                    {"in piece 002 of 0", "repeats line"}}),
    [](const auto& case_info) { return case_info.param.name; });

struct TextCase {
  const char* name;
  std::function<std::string(Lines&)> text;
  int exit_code;
  std::vector<std::string> said;
};

Lines Stripped(Lines lines) {
  for (std::string& line : lines) line = StripTrailingBlanks(line);
  return lines;
}

class TextDamage : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextDamage, IsRepairedOrNamed) {
  const TextCase& c = GetParam();
  for (const DataKind& kind : DataKinds()) {
    SCOPED_TRACE(kind.name);
    testkit::ScratchDir dir;
    Lines lines = EncodeAndSplit(dir, kind.bytes).text;
    testkit::WriteFile(dir / "X.Z3K", c.text(lines));
    fs::create_directory(dir / "out");
    auto decoded = RunZ3k(dir, {"D", "X", "\\out"});
    EXPECT_EQ(decoded.exit_code, c.exit_code) << decoded.out << decoded.err;
    const std::string console = decoded.out + decoded.err;
    for (const std::string& said : c.said)
      EXPECT_NE(console.find(said), std::string::npos) << said << "\n" << console;
    if (c.exit_code == 0) {
      EXPECT_TRUE(testkit::ReadFile(dir / "out" / "DATA.BIN") == kind.bytes);
    }
    // Whatever lost blanks on the way is said to have got them back.
    const std::string sent = testkit::ReadFile(dir / "X.Z3K");
    const bool blanks_lost = Stripped(lines) != lines && sent.find(" \r") == std::string::npos &&
                             sent.find(" \n") == std::string::npos;
    if (c.exit_code == 0 && blanks_lost) {
      EXPECT_NE(console.find("restored the trailing blanks of "), std::string::npos) << console;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextDamage,
    ::testing::Values(
        TextCase{"CrOnly", [](auto& l) { return Joined(l, "\r"); }, 0, {"Decode finished"}},
        TextCase{"LfOnlyWithSignature",
                 [](auto& l) {
                   l.insert(l.end(), {"", "73 de QK0QVX"});
                   return Joined(l, "\n");
                 },
                 0,
                 {"Decode finished"}},
        // The random bytes and the text happen to encode without a line that ends in a
        // blank; the zero runs give many.
        TextCase{"StrippedCrOnly",
                 [](auto& l) { return Joined(Stripped(l), "\r"); },
                 0,
                 {"Decode finished"}},
        TextCase{"CharacterLost",
                 [](auto& l) {
                   l[FullLineOf(l)].erase(10, 1);
                   return Joined(l, "\r\n");
                 },
                 1,
                 {"Z3K : Character Count Error in : \"X.Z3K\"", "holds 70 characters, not 71"}},
        TextCase{
            "LineLost",
            [](auto& l) {
              l.erase(l.begin() + 7);
              return Joined(l, "\r\n");
            },
            1,
            {"Z3K : Character Count Error in : \"X.Z3K\"", "1 line missing between lines 1 and"}},
        TextCase{"LineDoubled",
                 [](auto& l) {
                   const auto at = static_cast<long>(FullLineOf(l));
                   l.insert(l.begin() + at, l[static_cast<size_t>(at)]);
                   return Joined(l, "\r\n");
                 },
                 1,
                 {"Z3K : Character Count Error in : \"X.Z3K\"", "repeats line"}}),
    [](const auto& case_info) { return case_info.param.name; });

TEST(Split, WarnsOfALineThatABbsTakesForTheEndOfAMessage) {
  testkit::ScratchDir dir;
  Lines lines = {"(VORBANIX - [X.BIN : 01/02/89])", std::string(71, 'a'),
                 "/eX" + std::string(68, 'b'), "(VORBANIX - END [X.BIN : 01/02/89]) <146>"};
  testkit::WriteFile(dir / "X.Z3K", testkit::DosText(lines));
  auto split = RunZ3k(dir, {"S", "X", "1"});
  EXPECT_EQ(split.exit_code, 0);
  EXPECT_EQ(split.ErrLines(),
            (Lines{"WARNING - line 4 of X.001 begins with \"/EX\": a BBS that takes it for the "
                   "end of the message cuts the piece there"}));
  // The piece is written as ever.
  EXPECT_EQ(testkit::DosLines(testkit::ReadFile(dir / "X.001"))[3], lines[2]);
}

}  // namespace

namespace {

// Pieces saved one to a file, each with the line ends and the blanks of its own way.
TEST(PieceFiles, ComeBackWhateverTheirLineEndsAndStrippedBlanks) {
  for (const DataKind& kind : DataKinds()) {
    SCOPED_TRACE(kind.name);
    testkit::ScratchDir dir;
    Encoded encoded = EncodeAndSplit(dir, kind.bytes);
    fs::create_directory(dir / "in");
    const char* ends[] = {"\r", "\n", "\r\n"};
    for (size_t i = 0; i < encoded.pieces.size(); ++i) {
      Lines lines = encoded.pieces[i];
      if (i % 2 == 0)
        for (std::string& line : lines) line = StripTrailingBlanks(line);
      testkit::WriteFile(dir / "in" / ("DATA." + z3k_test::ThreeDigitsForTest(i + 1)),
                         Joined(lines, ends[i % 3]));
    }
    fs::create_directory(dir / "out");
    auto combined = RunZ3k(dir, {"C", "\\in\\DATA", "\\out"});
    EXPECT_EQ(combined.exit_code, 0) << combined.out << combined.err;
    EXPECT_EQ(testkit::DosLines(testkit::ReadFile(dir / "out" / "DATA.Z3K")), encoded.text);
  }
}

}  // namespace

namespace {

// A text of 40 body lines, the 5th and the 20th ending in a blank: in pieces of 14 lines,
// one such line in piece 001 and one in piece 002.
Lines TextWithTwoBlankEnds() {
  Lines lines = {"(VORBANIX - [X.BIN : 01/02/89])"};
  for (int i = 1; i <= 40; ++i)
    lines.push_back(std::string(70, static_cast<char>('a' + i % 26)) +
                    (i == 5 || i == 20 ? " " : "y"));
  lines.push_back("(VORBANIX - END [X.BIN : 01/02/89]) <" + std::to_string(40 * 73) + ">");
  return lines;
}

// One blank short in a piece is a stripped blank or a lost character; it is put back only
// when another piece of the text lost blanks too, in a capture and in piece files alike.
TEST(OneBlankShort, IsRepairedWhenAnotherPieceIsShortAndNamedWhenAlone) {
  struct Case {
    std::vector<size_t> stripped;  // the body lines that lose their blank
    int exit_code;
  } cases[] = {{{5, 20}, 0}, {{5}, 1}};
  for (bool capture : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(capture ? "capture" : "piece files");
      testkit::ScratchDir dir;
      const Lines text = TextWithTwoBlankEnds();
      testkit::WriteFile(dir / "X.Z3K", testkit::DosText(text));
      ASSERT_EQ(RunZ3k(dir, {"S", "X", "1"}).exit_code, 0);
      std::vector<Lines> pieces;
      for (const char* name : {"X.001", "X.002", "X.003"})
        pieces.push_back(testkit::DosLines(testkit::ReadFile(dir / name)));
      for (size_t line : c.stripped) {
        Lines& piece = pieces[line / 14];
        std::string& body = piece[line % 14 + 1];  // after the piece header
        body = StripTrailingBlanks(body);
      }
      fs::create_directory(dir / "out");
      testkit::RunResult combined;
      if (capture) {
        testkit::WriteFile(dir / "CAP.TXT", MailCapture(pieces, {2, 0, 1}, "\r", false));
        combined = RunZ3k(dir, {"C", "CAP.TXT", "\\out"});
      } else {
        for (size_t i = 0; i < pieces.size(); ++i)
          testkit::WriteFile(dir / ("X.00" + std::to_string(i + 1)), testkit::DosText(pieces[i]));
        combined = RunZ3k(dir, {"C", "X", "\\out"});
      }
      EXPECT_EQ(combined.exit_code, c.exit_code) << combined.out << combined.err;
      if (c.exit_code == 0) {
        EXPECT_EQ(testkit::DosLines(testkit::ReadFile(dir / "out" / "X.Z3K")), text);
        EXPECT_NE(combined.err.find("restored the trailing blanks of 2 lines, in pieces 001, 002"),
                  std::string::npos)
            << combined.err;
      } else {
        EXPECT_NE(combined.err.find("holds 70 characters, not 71: a blank lost at its end, or a "
                                    "character lost inside it"),
                  std::string::npos)
            << combined.err;
      }
    }
  }
}

// Random bytes and text whose encoded lines end in a blank on one body line only, and
// there in one blank.
const std::vector<DataKind>& OneBlankEndKinds() {
  static const std::vector<DataKind> kinds = {{"random", z3k_test::RandomBytes(12000, 11)},
                                              {"text", z3k_test::SampleText(12000).substr(2)}};
  return kinds;
}

// A text line as it stands in the pieces of 1 K: which piece holds it, and its line in
// that piece's file.
struct InPiece {
  size_t piece;
  size_t index;  // in the piece's lines, the piece header being 0
};
InPiece PieceOfTextLine(size_t text_index) {
  return {text_index / 14, text_index % 14 + 1};
}

// The text's one body line that ends in a blank.
size_t BlankEndLine(const Lines& text) {
  std::vector<size_t> found;
  for (size_t i = 1; i + 2 < text.size(); ++i)
    if (text[i].back() == ' ')
      found.push_back(i);
  EXPECT_EQ(found.size(), 1u);
  EXPECT_NE(text[found.front()][69], ' ');
  return found.front();
}

// A full line that ends in another character than a blank, holds inside it a blank
// (`blank`) or another character, and lies in a middle piece that holds no line ending in a
// blank: damaged there, the piece looks like one that lost a single stripped blank.
struct InnerPlace {
  size_t line;
  size_t column;
};
InnerPlace InnerCharacter(const Lines& text, bool blank) {
  const size_t avoid = PieceOfTextLine(BlankEndLine(text)).piece;
  for (size_t i = 28; i + 28 < text.size(); ++i) {
    if (PieceOfTextLine(i).piece == avoid || text[i].size() != 71 || text[i].back() == ' ')
      continue;
    for (size_t column = 35; column < 70; ++column)
      if ((text[i][column] == ' ') == blank)
        return {i, column};
  }
  ADD_FAILURE() << "no line to damage";
  return {1, 0};
}

// A text, or a piece of it, one character short on one line: a blank stripped from its
// end, or a character lost inside it, a blank or another. Only the count and the piece
// sum, which adds up the lines' lengths, check these, and they cannot tell the three
// apart: every one is named, by the decoder, the combiner of piece files and of a capture.
TEST(OneCharacterShort, IsNamedWhetherABlankWasStrippedOrACharacterLost) {
  enum class Damage { kBlankStrippedAtTheEnd, kCharacterLostInside, kBlankLostInside };
  for (const DataKind& kind : OneBlankEndKinds()) {
    for (Damage damage :
         {Damage::kBlankStrippedAtTheEnd, Damage::kCharacterLostInside, Damage::kBlankLostInside}) {
      SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(static_cast<int>(damage)));
      testkit::ScratchDir dir;
      Encoded encoded = EncodeAndSplit(dir, kind.bytes);
      Lines text = encoded.text;
      size_t line = BlankEndLine(text);
      size_t column = 70;
      if (damage != Damage::kBlankStrippedAtTheEnd) {
        const InnerPlace place = InnerCharacter(text, damage == Damage::kBlankLostInside);
        line = place.line;
        column = place.column;
      }
      text[line].erase(column, 1);
      const InPiece at = PieceOfTextLine(line);
      encoded.pieces[at.piece][at.index] = text[line];
      const std::string said =
          " holds 70 characters, not 71: a blank lost at its end, or a character lost inside it";

      testkit::WriteFile(dir / "X.Z3K", testkit::DosText(text));
      fs::create_directory(dir / "out");
      auto decoded = RunZ3k(dir, {"D", "X", "\\out"});
      EXPECT_EQ(decoded.exit_code, 1);
      EXPECT_NE(decoded.err.find("line " + std::to_string(line + 1) + " of \"X.Z3K\"" + said),
                std::string::npos)
          << decoded.err;

      fs::create_directory(dir / "in");
      for (size_t i = 0; i < encoded.pieces.size(); ++i)
        testkit::WriteFile(dir / "in" / ("DATA." + z3k_test::ThreeDigitsForTest(i + 1)),
                           testkit::DosText(encoded.pieces[i]));
      std::vector<size_t> order = Shuffled(encoded.pieces.size());
      testkit::WriteFile(dir / "CAPTURE.TXT", MailCapture(encoded.pieces, order, "\r\n", false));
      // In the capture each piece stands after the 4 mail lines of its message, and each
      // message before it takes 6 lines more than its piece.
      size_t capture_line = 4 + at.index + 1;
      for (size_t i = 0; order[i] != at.piece; ++i)
        capture_line += encoded.pieces[order[i]].size() + 6;
      const std::string piece = "in piece " + z3k_test::ThreeDigitsForTest(at.piece + 1) + " of " +
                                z3k_test::ThreeDigitsForTest(encoded.pieces.size()) + ", line ";
      for (const auto& [input, shown, number] :
           {std::tuple{"\\in\\DATA", "\\IN\\DATA." + z3k_test::ThreeDigitsForTest(at.piece + 1),
                       at.index + 1},
            std::tuple{"CAPTURE.TXT", std::string("CAPTURE.TXT"), capture_line}}) {
        SCOPED_TRACE(input);
        auto combined = RunZ3k(dir, {"C", input, "\\out"});
        EXPECT_EQ(combined.exit_code, 1);
        EXPECT_NE(
            combined.err.find(piece + std::to_string(number) + " of \"" + shown + "\"" + said),
            std::string::npos)
            << combined.err;
        // The pieces of a capture are all checked before anything is written; the
        // piece files are copied one after the other, and what was copied stays.
        EXPECT_EQ(testkit::Exists(dir / "out" / "DATA.Z3K"), input == std::string("\\in\\DATA"));
        fs::remove_all(dir / "out" / "DATA.Z3K");
      }
    }
  }
}

}  // namespace

namespace {

TEST(Captures, SeveralFilesJoinedWithAPlus) {
  testkit::ScratchDir dir;
  const DataKind& kind = DataKinds().front();
  Encoded encoded = EncodeAndSplit(dir, kind.bytes);
  const size_t half = encoded.pieces.size() / 2;
  std::vector<size_t> first, second;
  for (size_t i = 0; i < encoded.pieces.size(); ++i) (i < half ? second : first).push_back(i);
  testkit::WriteFile(dir / "MON.CAP", MailCapture(encoded.pieces, first, "\r", true));
  testkit::WriteFile(dir / "TUE.CAP", MailCapture(encoded.pieces, second, "\n", false));
  fs::create_directory(dir / "out");
  auto combined = RunZ3k(dir, {"C", "MON.CAP+TUE.CAP", "\\out"});
  EXPECT_EQ(combined.exit_code, 0) << combined.out << combined.err;
  EXPECT_EQ(testkit::DosLines(testkit::ReadFile(dir / "out" / "DATA.Z3K")), encoded.text);
  // A part that is not there is named as a missing input is.
  auto missing = RunZ3k(dir, {"C", "MON.CAP+WED.CAP", "\\out"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.ErrLines().front(), "Z3K : \"WED.CAP\" not found");
}

}  // namespace

namespace {

// 1617 zero bytes give a text of 27 body lines of blanks, the last of 4, and so three
// pieces of 1 K: the second ends with the text's last line, the third holds only the
// text's end line. Stripped, the second piece's last line is to get its 4 blanks back,
// not 71; in a capture that holds a copy of that piece cut short before it, too.
TEST(StrippedPieces, TheTextsLastLineEndsThePieceBeforeTheLast) {
  testkit::ScratchDir dir;
  const std::string zeros(1617, '\0');
  Encoded encoded = EncodeAndSplit(dir, zeros);
  ASSERT_EQ(encoded.pieces.size(), 3u);
  ASSERT_EQ(encoded.pieces[2].size(), 3u);
  fs::create_directory(dir / "in");
  std::string capture;
  for (size_t i = 0; i < encoded.pieces.size(); ++i) {
    Lines lines = encoded.pieces[i];
    for (std::string& line : lines) line = StripTrailingBlanks(line);
    testkit::WriteFile(dir / "in" / ("DATA." + z3k_test::ThreeDigitsForTest(i + 1)),
                       Joined(lines, "\r\n"));
    capture += Joined(lines, "\r");
  }
  testkit::WriteFile(dir / "CAPTURE.TXT", capture);
  Lines cut(encoded.pieces[1].begin(), encoded.pieces[1].begin() + 5);
  cut.push_back(encoded.pieces[1].back());
  testkit::WriteFile(dir / "DOUBLED.TXT", Joined(cut, "\r") + capture);
  for (const char* input : {"\\in\\DATA", "CAPTURE.TXT", "DOUBLED.TXT"}) {
    SCOPED_TRACE(input);
    fs::create_directory(dir / "out");
    auto combined = RunZ3k(dir, {"C", input, "\\out"});
    EXPECT_EQ(combined.exit_code, 0) << combined.out << combined.err;
    EXPECT_EQ(testkit::DosLines(testkit::ReadFile(dir / "out" / "DATA.Z3K")), encoded.text);
    auto decoded = RunZ3k(dir, {"D", "\\out\\DATA.Z3K", "\\out"});
    EXPECT_EQ(decoded.exit_code, 0) << decoded.out << decoded.err;
    EXPECT_TRUE(testkit::ReadFile(dir / "out" / "DATA.BIN") == zeros);
    fs::remove_all(dir / "out");
  }
}

// A piece of 40 K of zeros loses 560 lines of blanks, 39760 characters: more than its
// 16-bit sum holds, which wraps.
TEST(StrippedPieces, APieceLosesMoreBlanksThanItsSumHolds) {
  testkit::ScratchDir dir;
  const std::string zeros(60000, '\0');
  testkit::WriteFile(dir / "data.bin", zeros);
  ASSERT_EQ(RunZ3k(dir, {"E", "data.bin"}).exit_code, 0);
  ASSERT_EQ(RunZ3k(dir, {"S", "DATA.Z3K", "40"}).exit_code, 0);
  const std::string text = testkit::ReadFile(dir / "DATA.Z3K");
  std::string capture;
  for (const char* piece : {"DATA.001", "DATA.002"}) {
    Lines lines = testkit::DosLines(testkit::ReadFile(dir / piece));
    for (std::string& line : lines) line = StripTrailingBlanks(line);
    capture += Joined(lines, "\n");
  }
  testkit::WriteFile(dir / "CAPTURE.TXT", capture);
  fs::create_directory(dir / "out");
  auto combined = RunZ3k(dir, {"C", "CAPTURE.TXT", "\\out"});
  EXPECT_EQ(combined.exit_code, 0) << combined.out << combined.err;
  EXPECT_TRUE(testkit::ReadFile(dir / "out" / "DATA.Z3K") == text);
}

}  // namespace
