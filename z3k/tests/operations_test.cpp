#include "z3k/operations.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/text_reader.h"
#include "testkit/testkit.h"
#include "z3k/names.h"
#include "z3k/numbers.h"

namespace {

// A Ui that records what the operations show and answers questions as told. The
// operation goes on after an error, as in the menu.
class RecordingUi : public z3k::Ui {
 public:
  void ShowMessage(z3k::MsgKind kind, std::string_view text) override {
    if (kind == z3k::MsgKind::kMsgNote)
      notes.emplace_back(text);
    if (kind == z3k::MsgKind::kMsgTick)
      ++ticks;
  }
  int Report(const z3k::Result& result) override {
    if (!result.error.empty())
      errors.push_back(result.error);
    return result.done() ? 0 : 1;
  }
  bool GoOnAfterError(std::string_view error) override {
    errors.emplace_back(error);
    return true;
  }
  void ShowWarning(z3k::Warning warning) override { warnings.push_back(warning); }
  void ShowNotice(std::string_view notice) override { notices.emplace_back(notice); }
  void ShowWaiting(std::string_view) override {}
  void EndLine() override {}
  void OpenProgress(z3k::ProgressKind) override {}
  void CloseProgress() override {}
  bool AskOverwrite(std::string_view) override { return true; }
  std::string AskSplitSize(std::uint64_t) override { return split_size; }

  std::vector<std::string> errors, notes, notices;
  std::vector<z3k::Warning> warnings;
  int ticks = 0;
  std::string split_size = "1";
};

z3k::RunState StateFor(const testkit::ScratchDir& scratch, const std::string& name) {
  z3k::RunState state;
  z3k::PathParts parts = z3k::SplitPath((scratch / name).string());
  state.input_dir = parts.dir;
  state.input_name = parts.name;
  state.output_dir = z3k::WithDirSeparator((scratch / "out").string());
  // Threads for every size, in blocks of a few lines, so that the operations' threaded
  // path runs here as on files of megabytes.
  state.pipeline = {.threads_from = 0, .block_size = 61, .max_workers = 3};
  return state;
}

TEST(Operations, EncodeDecodeRoundTripForEveryLengthUpTo300) {
  testkit::ScratchDir scratch;
  std::filesystem::create_directory(scratch / "out");
  std::mt19937 random(3);
  for (size_t length = 0; length <= 300; ++length) {
    std::string bytes(length, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    testkit::WriteFile(scratch / "f.bin", bytes);
    RecordingUi ui;
    z3k::RunState state = StateFor(scratch, "f.bin");
    ASSERT_EQ(ui.Report(z3k::EncodeFile(state, ui)), 0) << length;
    ASSERT_EQ(state.output_name, "F.Z3K");
    // Files under 38 bytes show a mark for every byte.
    if (length < 38) {
      EXPECT_EQ(ui.ticks, static_cast<int>(length));
    }
    std::string text = testkit::ReadFile(scratch / "out" / "F.Z3K");
    auto lines = testkit::DosLines(text);
    ASSERT_GE(lines.size(), 3u);
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
      ASSERT_EQ(lines[i].size(), i + 2 < lines.size() ? 71u : lines[i].size());
      ASSERT_FALSE(lines[i].empty());
    }

    z3k::RunState back = StateFor(scratch, "out/F.Z3K");
    back.output_dir = z3k::WithDirSeparator((scratch / "back").string());
    std::filesystem::create_directories(scratch / "back");
    ASSERT_EQ(ui.Report(z3k::DecodeFile(back, ui)), 0) << length;
    EXPECT_TRUE(ui.errors.empty()) << length;
    EXPECT_TRUE(ui.warnings.empty()) << length;
    ASSERT_EQ(testkit::ReadFile(scratch / "back" / "F.BIN"), bytes) << length;
    // New files each time: a replaced file would be synced to disk, which only costs time.
    std::filesystem::remove(scratch / "out" / "F.Z3K");
    std::filesystem::remove(scratch / "back" / "F.BIN");
  }
}

TEST(Operations, EncodedBodyLineCounts) {
  // 71 characters (data plus trailer) fill one line: count 73; 72 need a second line.
  testkit::ScratchDir scratch;
  std::filesystem::create_directory(scratch / "out");
  struct Case {
    size_t zeros;  // zero bytes encode as seven-bit spaces
    size_t last_line;
    const char* count;
  };
  // 61 zero bytes make 69 seven-bit spaces and 5 bits for the trailer: 71 characters.
  for (Case c : {Case{61, 71, "<73>"}, Case{62, 1, "<76>"}, Case{0, 2, "<4>"}}) {
    testkit::WriteFile(scratch / "z.bin", std::string(c.zeros, '\0'));
    RecordingUi ui;
    z3k::RunState state = StateFor(scratch, "z.bin");
    ASSERT_EQ(ui.Report(z3k::EncodeFile(state, ui)), 0);
    auto lines = testkit::DosLines(testkit::ReadFile(scratch / "out" / "Z.Z3K"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 2].size(), c.last_line) << c.zeros;
    EXPECT_NE(lines.back().find(c.count), std::string::npos) << lines.back();
  }
}

TEST(Operations, MenuGoesOnAfterACountErrorAndFinishes) {
  testkit::ScratchDir scratch;
  std::filesystem::create_directory(scratch / "out");
  testkit::WriteFile(scratch / "abc.txt", "abc");
  testkit::WriteFile(scratch / "x.z3k",
                     testkit::DosText({"(VORBANIX - [ABC.TXT : 06/30/89])", "8L3#$",
                                       "(VORBANIX - END [ABC.TXT : 06/30/89]) <9>"}));
  RecordingUi ui;
  z3k::RunState state = StateFor(scratch, "x.z3k");
  EXPECT_EQ(ui.Report(z3k::DecodeFile(state, ui)), 0);
  ASSERT_EQ(ui.errors.size(), 1u);
  EXPECT_NE(ui.errors[0].find("Character Count Error in : \""), std::string::npos);
  EXPECT_EQ(ui.notes.back(), "Decode finished");
  EXPECT_EQ(testkit::ReadFile(scratch / "out" / "ABC.TXT"), "abc");
}

// The pieces that a split announces are the pieces it writes: the lines are counted as
// they are then read, whatever ends the text.
TEST(Operations, SplitCountsTheLinesAsItCopiesThem) {
  const std::string line = std::string(71, 'L') + "\r\n";
  auto lines = [&](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += line;
    return text;
  };
  struct Case {
    const char* name;
    std::string text;
    int pieces;  // of 14 lines
  };
  const Case cases[] = {
      {"WholeLines", lines(28), 2},
      {"LastLineWithoutLineEnd", lines(28) + "x", 3},
      {"LastLineEndedByCtrlZ", lines(28) + "x\x1a" + lines(20), 3},
      {"CtrlZAfterALineEnd", lines(28) + "\x1a" + lines(20), 2},
      {"LoneLineFeeds", std::string(15, '\n'), 2},
      {"CarriageReturnsOnly", std::string(40, '\r'), 1},
      {"CtrlZInALaterBlock", lines(3000) + "\x1a" + lines(3000), 215},
      {"Empty", "", 1},
  };
  for (const Case& c : cases) {
    testkit::ScratchDir scratch;
    std::filesystem::create_directory(scratch / "out");
    testkit::WriteFile(scratch / "c.z3k", c.text);
    RecordingUi ui;
    z3k::RunState state = StateFor(scratch, "c.z3k");
    ASSERT_EQ(ui.Report(z3k::SplitFile(state, ui)), 0) << c.name;
    const std::string last = "out/C." + z3k::ThreeDigits(c.pieces);
    EXPECT_TRUE(std::filesystem::exists(scratch / last)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(scratch / ("out/C." + z3k::ThreeDigits(c.pieces + 1))))
        << c.name;
    std::string header = testkit::DosLines(testkit::ReadFile(scratch / last)).at(0);
    EXPECT_TRUE(header.ends_with(" of " + z3k::ThreeDigits(c.pieces) + ")")) << c.name << header;
  }
}

TEST(Operations, SplitMakesNoEmptyPieceForACtrlZThatStartsABlock) {
  // 1750 lines, 125 pieces of 14, fill the reader's first block exactly; the Ctrl-Z that
  // mail put after them is all of the next block.
  testkit::ScratchDir scratch;
  std::filesystem::create_directory(scratch / "out");
  std::string text;
  for (int i = 0; i < 1750; ++i) text += std::string(i < 786 ? 74 : 72, 'L') + "\r\n";
  ASSERT_EQ(text.size(), platform::TextReader::kBlockSize);
  testkit::WriteFile(scratch / "c.z3k", text + "\x1a");
  RecordingUi ui;
  z3k::RunState state = StateFor(scratch, "c.z3k");
  ASSERT_EQ(ui.Report(z3k::SplitFile(state, ui)), 0);
  EXPECT_FALSE(std::filesystem::exists(scratch / "out" / "C.126"));
  std::vector<std::string> last = testkit::DosLines(testkit::ReadFile(scratch / "out" / "C.125"));
  ASSERT_EQ(last.size(), 16u);
  EXPECT_NE(last[0].find("] 125 of 125)"), std::string::npos) << last[0];
}

TEST(Operations, ReportWhatTheCommandLineCannotReach) {
  // The command line checks the input before it starts an operation; the menu does not,
  // and a file can go away in between. A directory in the output's place cannot be
  // created over.
  testkit::ScratchDir scratch;
  std::filesystem::create_directories(scratch / "out" / "F.Z3K");
  testkit::WriteFile(scratch / "f.bin", "data");
  const std::string dir = z3k::WithDirSeparator(scratch.path().string());
  const std::string out = dir + "out/";
  struct Case {
    z3k::Result (*operation)(z3k::RunState&, z3k::Ui&);
    std::string input;
    std::string error;
  };
  const Case cases[] = {
      {z3k::EncodeFile, "GONE.BIN", "Error - \"" + dir + "GONE.BIN\" not found"},
      {z3k::DecodeFile, "GONE", "Error - \"" + dir + "GONE.Z3K\" not found"},
      {z3k::SplitFile, "GONE", "\"" + dir + "GONE.Z3K\" not found"},
      {z3k::EncodeFile, "F.BIN", "Error creating \"" + out + "F.Z3K\""},
  };
  for (const Case& c : cases) {
    RecordingUi ui;
    z3k::RunState state = StateFor(scratch, c.input);
    // A failure of the operation itself: no usage follows it.
    z3k::Result result = c.operation(state, ui);
    EXPECT_EQ(result.kind, z3k::Result::Kind::kFailed) << c.input;
    EXPECT_EQ(result.error, c.error) << c.input;
    EXPECT_TRUE(ui.errors.empty()) << c.input;
  }

  // The combined file's name from the piece header, where a directory stands.
  testkit::WriteFile(scratch / "p.001",
                     testkit::DosText({"(Z3KSPLIT - [F.Z3K : 07/06/89] 001 of 001)", "8L3#$",
                                       "(Z3KSPLIT - END [F.Z3K : 07/06/89] 001 of 001) <5>"}));
  RecordingUi ui;
  z3k::RunState state = StateFor(scratch, "p.001");
  EXPECT_EQ(ui.Report(z3k::CombinePieces(state, ui)), 1);
  EXPECT_EQ(ui.errors, std::vector<std::string>{"Error creating  \"" + out + "F.Z3K\""});
}

}  // namespace
