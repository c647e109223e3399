// The menu driven by scripted keys on the test backend, in a scratch drive C.
#include "z3k/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "testkit/testkit.h"
#include "z3k/menu_ui.h"
#include "z3k/screen/test_backend.h"
#include "z3k/tests/program_helpers.h"

namespace fs = std::filesystem;

namespace z3k {
namespace {

using screen::CentredColumn;
using screen::ScreenModel;
using screen::TestBackend;

// The byte that counts as one progress mark. It is negative where char is signed, so it is cast to
// unsigned char before it is compared with a cell.
constexpr char kMark = '\xB0';
constexpr std::string_view kTitle = "Vorbanix (version 1.2 for PC/PC Compatible)";
constexpr std::string_view kCommands =
    "(E)ncode   (D)ecode   (S)plit   (C)ombine   (P)ath   (!)DOS   (Q)uit";

// Only trailing blanks go; leading ones stay, so a text's place in its row can still be checked. A
// row of nothing but blanks becomes the empty string.
std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

int MarksOnRow(const ScreenModel& model, int row) {
  int marks = 0;
  for (int column = 1; column <= screen::kColumns; ++column) {
    if (model.At(row, column).ch == static_cast<unsigned char>(kMark))
      ++marks;
  }
  return marks;
}

// Keeps what the display showed between the key reads: every note that stood in the
// status box, in order, the screen with the most progress marks, and the screen handed
// over to the shell.
class WatchingBackend : public TestBackend {
 public:
  // Runs for each frame the screen sends out, after the base class has dealt with it. What it
  // gathers is never reset, so a second session needs a new backend, which MenuTest::Restart
  // supplies.
  void Show(const ScreenModel& model) override {
    TestBackend::Show(model);
    // The 58 cells from column 3 to column 60 are the inside of the status box, without the blank
    // after its left frame.
    std::string note = Trimmed(model.Text(15, 3, 58));
    // The same note stands through many frames, so it is taken only when it differs from the last
    // one kept. A note that returns after another is listed again, as the prompt is after each
    // command.
    if (!note.empty() && (notes.empty() || notes.back() != note))
      notes.push_back(note);
    // " 0% " in the top edge of the message area marks an open progress box. Only the first such
    // screen is kept, to show what was on the row before the marks came.
    if (!first_progress_screen && model.Text(21, 3, 4) == " 0% ")
      first_progress_screen = model;
    int marks = MarksOnRow(model, 22);
    // Strictly more marks are needed, so the screen kept is the first one that reached the highest
    // count.
    if (marks > most_marks) {
      most_marks = marks;
      progress_screen = model;
    }
  }
  // The copy is taken before the base class suspends, so it holds exactly what the shell finds on
  // the screen.
  void Suspend(const ScreenModel& model) override {
    shell_screen = model;
    TestBackend::Suspend(model);
  }

  // Trimmed texts: the prompt "Enter selection : " stands here without its last blank, which
  // NotesWithoutPrompt relies on.
  std::vector<std::string> notes;
  int most_marks = 0;
  ScreenModel progress_screen;
  // Empty when no progress box ever opened; a test must check that before it looks inside.
  std::optional<ScreenModel> first_progress_screen;
  std::optional<ScreenModel> shell_screen;
};

// Sets an environment variable for the scope of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied into a string before setenv runs, because setenv may invalidate the
    // pointer that getenv returned.
    if (const char* old = std::getenv(name))
      old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // A variable that was not set before is removed again rather than left empty, since a program
    // can tell the two apart.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would put the old value back a second time, at the end of its own scope.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the callers pass string
  // literals.
  const char* name_;
  std::optional<std::string> old_;
};

// Drive C is a scratch directory and the current directory, so the menu starts in "C:\".
class MenuTest : public ::testing::Test {
 protected:
  // The old directory is read in the initializer list, before the body moves into drive C. By then
  // dos_root_ has set DOS_ROOT, so CurrentDosDir already sees the scratch drive.
  MenuTest() : old_cwd_(fs::current_path()) {
    fs::create_directory(drive_c_);
    fs::current_path(drive_c_);
    state_.start_dir = platform::CurrentDosDir();
  }
  // The destructor's body runs before the members are destroyed, so the process has left the
  // scratch directory by the time scratch_ goes.
  ~MenuTest() override { fs::current_path(old_cwd_); }

  // Runs the menu with `keys`; the script is expected to end by quitting.
  void RunKeys(std::string_view keys) {
    backend_->Type(keys);
    // A script with too few keys ends in a KeysEnded exception. Catching it here makes it an
    // ordinary failure, and the checks after RunKeys still run and show how far the menu got.
    try {
      RunMenu(state_, *screen_);
    } catch (const screen::KeysEnded&) {
      ADD_FAILURE() << "the menu was still waiting for a key";
    }
  }

  // A fresh screen for the next session on the same drive and state.
  void Restart() {
    // The screen holds a reference to the backend, so it must go before the assignment below
    // destroys the old backend. The new one starts with no frames, notes or marks, while state_
    // keeps the paths and names of the session before.
    screen_.reset();
    backend_ = std::make_unique<WatchingBackend>();
    screen_ = std::make_unique<screen::Screen>(*backend_);
  }

  const WatchingBackend& backend() const { return *backend_; }

  // The first frame, from the `from`th on, that shows `text` at (row, column).
  const TestBackend::Frame* FrameShowing(int row, int column, std::string_view text,
                                         size_t from = 0) const {
    const auto& frames = backend().frames();
    for (size_t i = from; i < frames.size(); ++i) {
      // Only as many cells as `text` has are compared, so the start of a longer message is enough
      // to find it. The pointer returned leads into the backend's list and must not be used after
      // Restart.
      if (frames[i].model.Text(row, column, static_cast<int>(text.size())) == text)
        return &frames[i];
    }
    return nullptr;
  }

  // Counts frames, not separate appearances: a text that stays on the screen over two key reads
  // counts at least twice.
  int FramesShowing(int row, int column, std::string_view text) const {
    int count = 0;
    for (const auto& frame : backend().frames()) {
      count += frame.model.Text(row, column, static_cast<int>(text.size())) == text;
    }
    return count;
  }

  // The menu as it stood when it read its last command (the final Q).
  const ScreenModel& MenuBeforeQuit() const {
    const auto& frames = backend().frames();
    bool asked = false;  // frames are searched from the end: the question comes first
    // Going backwards, the first question met is the one that ended the session, and the next key
    // read without the question is the menu reading Q. For "QnQY" that is the third of the four
    // key reads, not the first.
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
      if (frame->model.Text(22, 2, 17) == " QUIT (Y or N) ? ") {
        asked = true;
      } else if (asked && frame->reason == TestBackend::FrameReason::kKeyRead) {
        return frame->model;
      }
    }
    ADD_FAILURE() << "the menu never asked for a command";
    // The failure is already recorded; the live model is returned only so that the caller has a
    // valid reference to go on with.
    return screen_->model();
  }

  // The notes shown, without the prompt for the next command.
  std::vector<std::string> NotesWithoutPrompt() const {
    std::vector<std::string> notes;
    for (const std::string& note : backend().notes) {
      if (note != "Enter selection :")
        notes.push_back(note);
    }
    return notes;
  }

  std::vector<std::string> FilesOnDrive() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(drive_c_)) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order. Sorting by byte value puts upper case first, so
    // "DATA.Z3K" comes before "data.bin" in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  // The order of these members matters: drive_c_ is built from scratch_, dos_root_ from drive_c_,
  // and screen_ refers to *backend_. Destruction runs the other way, so the screen goes before its
  // backend and DOS_ROOT is put back before the scratch directory goes.
  testkit::ScratchDir scratch_;
  fs::path drive_c_ = scratch_ / "c";
  ScopedEnv dos_root_{"DOS_ROOT", drive_c_.string()};
  fs::path old_cwd_;
  RunState state_;
  std::unique_ptr<WatchingBackend> backend_ = std::make_unique<WatchingBackend>();
  std::unique_ptr<screen::Screen> screen_ = std::make_unique<screen::Screen>(*backend_);
};

// The seed is fixed, so each run gets the same bytes and a shorter result is the beginning of a
// longer one. The cast keeps the low eight bits of each number.
std::string RandomBytes(size_t size) {
  std::mt19937 random(11);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

TEST_F(MenuTest, StartUpScreenShowsItsTextsInTheirColours) {
  RunKeys("Qy");
  ASSERT_FALSE(backend().frames().empty());
  // The first frame recorded is the menu as drawn, before the script's Q has changed anything.
  const ScreenModel& start = backend().frames()[0].model;

  const int title_column = CentredColumn(static_cast<int>(kTitle.size()));
  EXPECT_EQ(start.Text(2, title_column, static_cast<int>(kTitle.size())), kTitle);
  // Attributes are PC text-mode bytes: foreground in the low four bits, background in the next
  // three, blinking in the top bit. So 31 is 1 * 16 + 15, white on blue.
  EXPECT_EQ(start.AttrAt(2, title_column), 31);
  EXPECT_EQ(start.AttrAt(1, 1), 31);   // the title box's frame
  EXPECT_EQ(start.AttrAt(5, 40), 31);  // and its inside
  EXPECT_EQ(start.Text(8, 28, 24), "Press F1 for Information");
  EXPECT_EQ(start.AttrAt(8, 28), 31);

  EXPECT_EQ(start.RowText(11), kCommands);
  // The hot keys are the characters inside the brackets, counted from column 1: E of "(E)ncode"
  // stands in column 2, and the next command starts in column 12, so its D is in 13. A change to
  // kCommands moves these columns.
  for (int column = 1; column <= static_cast<int>(kCommands.size()); ++column) {
    bool hot_key = column == 2 || column == 13 || column == 24 || column == 34 || column == 46 ||
                   column == 55 || column == 64;
    EXPECT_EQ(start.AttrAt(11, column), hot_key ? 15 : 14) << "column " << column;
  }

  // One frame character, one blank and the 18 characters of the prompt take 20 cells, which is why
  // the cursor is expected in column 21 below.
  EXPECT_EQ(start.Text(15, 1, 20), "\xBA Enter selection : ");
  EXPECT_EQ(start.AttrAt(14, 1), 95);  // the status box's frame
  EXPECT_EQ(start.AttrAt(16, 61), 95);
  EXPECT_EQ(start.AttrAt(15, 3), 95);
  EXPECT_EQ(start.AttrAt(15, 60), 95);
  EXPECT_EQ(start.cursor_row(), 15);
  EXPECT_EQ(start.cursor_column(), 21);

  EXPECT_EQ(start.RowText(18), "Current input file path  : C:\\");
  EXPECT_EQ(start.RowText(19), "Current output file path : C:\\");
  // Both labels are 27 characters long, the input one padded with a second blank, so each path
  // starts in column 28 and takes its own colour there.
  for (int row : {18, 19}) {
    EXPECT_EQ(start.AttrAt(row, 1), 14);
    EXPECT_EQ(start.AttrAt(row, 27), 14);
    EXPECT_EQ(start.AttrAt(row, 28), 2);
  }
  for (int row = 20; row <= 25; ++row) EXPECT_EQ(start.RowText(row), "") << row;
}

TEST_F(MenuTest, QThenNKeepsTheMenuQThenYLeavesTheTitleBoxStanding) {
  RunKeys("QnQY");
  // Nothing is left over: the menu returned on the last key, not earlier. The second answer is a
  // capital Y and the one before a small n, so both cases are taken.
  EXPECT_EQ(backend().keys_left(), 0);
  const auto& frames = backend().frames();
  EXPECT_EQ(
      std::count_if(frames.begin(), frames.end(),
                    [](const auto& f) { return f.reason == TestBackend::FrameReason::kKeyRead; }),
      4);  // Q, n, Q, Y

  const TestBackend::Frame* question = FrameShowing(22, 2, " QUIT (Y or N) ? ");
  ASSERT_NE(question, nullptr);
  // 135 is 7 with the blink bit, 128, added.
  EXPECT_EQ(question->model.AttrAt(22, 2), 135);
  EXPECT_EQ(question->model.At(21, 1).ch, 201);
  // Column 21 still has the frame's colour and column 22 is blank, so the box ends there instead
  // of running across the screen.
  EXPECT_EQ(question->model.AttrAt(21, 21), 15);
  EXPECT_EQ(question->model.At(21, 22).ch, ' ');  // a small box

  // After N the menu asks for the next command, the question gone.
  const ScreenModel& again = MenuBeforeQuit();
  EXPECT_EQ(again.Text(15, 3, 18), "Enter selection : ");
  EXPECT_EQ(again.RowText(22), "");

  // The screen object outlives RunMenu, so its model shows what the program leaves behind: the
  // title box down to row 9, and below it blank rows in the plain attribute 7.
  const ScreenModel& left = screen_->model();
  EXPECT_EQ(
      left.Text(2, CentredColumn(static_cast<int>(kTitle.size())), static_cast<int>(kTitle.size())),
      kTitle);
  EXPECT_EQ(left.At(9, 1).ch, 200);
  for (int row = 10; row <= 25; ++row) {
    EXPECT_EQ(left.RowText(row), "") << row;
    EXPECT_EQ(left.AttrAt(row, 40), 7) << row;
  }
  EXPECT_EQ(left.cursor_row(), 9);
  EXPECT_EQ(left.cursor_column(), 1);
}

TEST_F(MenuTest, WrongKeyShowsTheBlinkingErrorBoxAndRunsNothing) {
  for (const char* key : {"x", "{Enter}", "{Other}", "1"}) {
    // Each key gets a session of its own; otherwise FrameShowing would find the box left by the
    // key before.
    Restart();
    // The k answers the box's "Press any key". Without it the Q would be used up there and the
    // script would run out.
    RunKeys(std::string(key) + "kQy");
    const TestBackend::Frame* blinking = FrameShowing(22, 3, "Invalid response");
    ASSERT_NE(blinking, nullptr) << key;
    // The box is first shown for three seconds with blinking text and only then asks for a key.
    // The attribute drops from 140 to 12, which is the same colour without the blink bit of 128.
    EXPECT_EQ(blinking->reason, TestBackend::FrameReason::kDelay) << key;
    EXPECT_EQ(blinking->delay_ms, 3000) << key;
    EXPECT_EQ(blinking->model.AttrAt(22, 3), 140) << key;
    EXPECT_EQ(blinking->model.AttrAt(21, 1), 4) << key;
    const TestBackend::Frame* waiting = FrameShowing(23, 52, " Press any key to continue ");
    ASSERT_NE(waiting, nullptr) << key;
    EXPECT_EQ(waiting->model.AttrAt(22, 3), 12) << key;
    EXPECT_EQ(MenuBeforeQuit().RowText(22), "") << key;
    EXPECT_EQ(FilesOnDrive(), std::vector<std::string>{}) << key;
  }
}

TEST_F(MenuTest, F1TwiceShowsBothPagesEachTimeAndRedrawsTheMenu) {
  // Each page waits for one key, so "ab" leaves the first visit and "cd" the second. None of these
  // letters may reach the menu, where it would bring up the error box.
  RunKeys("{F1}ab{F1}cdQy");
  const std::string version = "Z3K (version 1.2 for PC and PC Compatibles)";
  // The title heads both pages, so two visits give 2 * 2 = 4 frames. The encode help is on the
  // second page only and is counted twice.
  EXPECT_EQ(FramesShowing(2, CentredColumn(static_cast<int>(version.size())), version), 4);
  const std::string encode_help = "  ENCODE : Read any file for conversion to Z3K format.";
  const TestBackend::Frame* page_two = FrameShowing(7, 4, encode_help);
  ASSERT_NE(page_two, nullptr);
  EXPECT_EQ(FramesShowing(7, 4, encode_help), 2);

  // The search starts from the first frame, so it finds the first page of the first visit; the
  // check that it is not page_two guards against a skipped page.
  const TestBackend::Frame* page_one =
      FrameShowing(2, CentredColumn(static_cast<int>(version.size())), version);
  ASSERT_NE(page_one, nullptr);
  EXPECT_NE(page_one, page_two);
  const ScreenModel& one = page_one->model;
  EXPECT_EQ(one.cursor_shape(), screen::CursorShape::kHidden);
  EXPECT_EQ(one.At(1, 2).ch, 201);
  EXPECT_EQ(one.At(25, 79).ch, 188);
  EXPECT_EQ(one.AttrAt(1, 2), 31);
  const std::string any_key = " Press any key to Continue. ";
  const int any_key_column = CentredColumn(static_cast<int>(any_key.size()));
  EXPECT_EQ(one.Text(25, any_key_column, static_cast<int>(any_key.size())), any_key);
  EXPECT_EQ(one.AttrAt(25, any_key_column + 1), 31);
  EXPECT_NE(Trimmed(one.Text(7, 4, 74)), "");
  EXPECT_EQ(one.AttrAt(7, 4), 0x17);
  EXPECT_EQ(one.AttrAt(5, 40), 0x1C);  // the notice in light red

  const ScreenModel& two = page_two->model;
  // The commands' help, as the second page shows it from its seventh row.
  const std::vector<std::string> help = z3k_test::GoldenLines("help_commands.txt");
  // The 14 lines fill rows 7 to 20, which makes row 21 the first one where text from page one
  // could show through.
  ASSERT_EQ(help.size(), 14u);
  for (size_t i = 0; i < help.size(); ++i) {
    EXPECT_EQ(Trimmed(two.Text(7 + static_cast<int>(i), 4, 74)), help[i]) << i;
  }
  EXPECT_EQ(Trimmed(two.Text(21, 4, 74)), "");  // nothing of page one is left
  EXPECT_EQ(two.AttrAt(7, 6), 0x17);

  // Back in a freshly drawn menu, with the cursor shown again.
  const ScreenModel& menu = MenuBeforeQuit();
  EXPECT_EQ(menu.RowText(11), kCommands);
  EXPECT_EQ(menu.RowText(18), "Current input file path  : C:\\");
  EXPECT_EQ(menu.At(1, 1).ch, 201);
  EXPECT_EQ(menu.cursor_shape(), screen::CursorShape::kNormal);
}

struct NothingRunsCase {
  const char* name;
  const char* keys;
  const char* message;  // in the error box; empty for none
};

void PrintTo(const NothingRunsCase& c, std::ostream* os) {
  *os << c.name;
}

// The parameter comes through WithParamInterface because MenuTest is already a Test; TestWithParam
// would bring in that base class a second time.
class NothingRuns : public MenuTest, public ::testing::WithParamInterface<NothingRunsCase> {};

TEST_P(NothingRuns, FieldOrListGivesNoFileAndTheMenuGoesOn) {
  const NothingRunsCase& c = GetParam();
  testkit::WriteFile(drive_c_ / "data.bin", "data");
  // A case's keys must bring the menu back to its prompt by themselves, as only the Q and y that
  // end the session are added here.
  RunKeys(std::string(c.keys) + "Qy");
  EXPECT_EQ(FilesOnDrive(), std::vector<std::string>{"data.bin"});
  if (*c.message != '\0') {
    const TestBackend::Frame* error = FrameShowing(22, 3, c.message);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->model.AttrAt(22, 3), 140);
  } else {
    // The total covers the whole session. An error box like the one for a wrong key would add its
    // own 3000 ms, so 1000 shows that none appeared.
    EXPECT_EQ(backend().total_delay_ms(), 1000);  // no error box: the pauses after E and Q
  }
  EXPECT_EQ(state_.input_dir, "");  // the next list shows the current directory
  EXPECT_EQ(state_.input_name, "");
}

// Three {Bksp} clear the mask "*.*" that the field starts with, and a final k passes the error
// box. The cases without a message leave by Esc and need no such key.
INSTANTIATE_TEST_SUITE_P(
    Table, NothingRuns,
    ::testing::Values(NothingRunsCase{"EscInTheField", "E{Esc}", ""},
                      NothingRunsCase{"ListLeftWithoutChoice", "E{Enter}{Esc}", ""},
                      NothingRunsCase{"NoMatch", "D{Enter}k", "No Matching Files."},
                      NothingRunsCase{"NoSuchDirectory", "E{Bksp}{Bksp}{Bksp}nodir\\*.*{Enter}k",
                                      "Path Not Found."},
                      NothingRunsCase{"NoSuchFile", "E{Bksp}{Bksp}{Bksp}gone.bin{Enter}k",
                                      "C:\\gone.bin does not exist."}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(MenuTest, EncodeFromTheListShowsItsNotesAndMarks) {
  // The progress bar has 75 cells, so 750 / 75 gives one mark for every 10 bytes.
  const std::string bytes = RandomBytes(750);  // step 10: 75 marks
  testkit::WriteFile(drive_c_ / "data.bin", bytes);
  RunKeys("E{Enter}{Enter}Qy");

  const TestBackend::Frame* field = FrameShowing(22, 3, "Enter infile: [*.*");
  ASSERT_NE(field, nullptr);
  // The mask's 3 characters and 39 blanks make a field 42 wide between the brackets.
  EXPECT_EQ(Trimmed(field->model.Text(22, 3, 74)),
            "Enter infile: [*.*" + std::string(39, ' ') + "]    ESC to exit.");
  EXPECT_EQ(field->model.AttrAt(22, 3), 15);

  EXPECT_EQ(NotesWithoutPrompt(),
            (std::vector<std::string>{"Encode start", "Encoding : DATA.BIN --> DATA.Z3K",
                                      "Encode finished"}));
  EXPECT_EQ(backend().most_marks, 75);
  const ScreenModel& progress = backend().progress_screen;
  EXPECT_EQ(progress.Text(21, 3, 4), " 0% ");
  // The bar runs from column 3 to column 77, and the two labels stand in the box's top edge above
  // its ends.
  EXPECT_EQ(progress.Text(21, 73, 6), " 100% ");
  EXPECT_EQ(progress.Text(22, 3, 75), std::string(75, kMark));
  EXPECT_EQ(progress.AttrAt(22, 3), 14);
  EXPECT_EQ(progress.cursor_shape(), screen::CursorShape::kHidden);
  EXPECT_EQ(MenuBeforeQuit().cursor_shape(), screen::CursorShape::kNormal);

  std::vector<std::string> lines = testkit::DosLines(testkit::ReadFile(drive_c_ / "DATA.Z3K"));
  // The smallest encoded text has a header line, a body line and an end line.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_TRUE(lines[0].starts_with("(VORBANIX - [DATA.BIN : ")) << lines[0];
  // A file chosen from the list is remembered in the state, unlike in the NothingRuns cases, where
  // both stay empty.
  EXPECT_EQ(state_.input_dir, "C:\\");
  EXPECT_EQ(state_.input_name, "DATA.BIN");
}

// In a subdirectory the list holds "..", then the directories, then the files: Enter
// after the mask chooses the one file listed, as the bar starts on it.
TEST_F(MenuTest, EnterInTheListChoosesTheFirstFileAfterTheDirectories) {
  fs::create_directories(drive_c_ / "WORK" / "SUB");
  testkit::WriteFile(drive_c_ / "WORK" / "data.bin", RandomBytes(100));
  // The first P is the command, and "C:\WORK" is typed into its input field. The second Enter
  // leaves the output path alone, so the encoded file is expected in the root of drive C and not
  // in WORK.
  RunKeys("PC:\\WORK{Enter}{Enter}E{Bksp}{Bksp}{Bksp}*.BIN{Enter}{Enter}Qy");
  EXPECT_EQ(state_.input_dir, "C:\\WORK\\");
  EXPECT_EQ(state_.input_name, "DATA.BIN");
  EXPECT_TRUE(testkit::Exists(drive_c_ / "DATA.Z3K"));
}

class DecodeAnswer : public MenuTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DecodeAnswer, DecodeAsksBeforeReplacingTheFile) {
  const bool replace = GetParam();
  const std::string bytes = RandomBytes(300);
  testkit::WriteFile(drive_c_ / "data.bin", bytes);
  RunKeys("E{Enter}{Enter}Qy");
  // New contents make the two answers distinguishable: after "y" the first bytes must be back,
  // after "n" the word "changed" must still be there.
  testkit::WriteFile(drive_c_ / "data.bin", "changed");

  Restart();
  RunKeys(std::string("D{Enter}{Enter}") + (replace ? "y" : "n") + "Qy");
  const std::string question = " File Exists --- Overwrite file DATA.BIN";
  const TestBackend::Frame* asking = FrameShowing(22, 3, question);
  ASSERT_NE(asking, nullptr);
  EXPECT_EQ(asking->model.AttrAt(22, 3), 15);
  EXPECT_EQ(asking->model.Text(22, 3 + static_cast<int>(question.size()), 13), "  (Y or N) ? ");
  // The answer text starts with two blanks and a bracket, so the offset of 3 lands on the Y, which
  // blinks while the question itself does not.
  EXPECT_EQ(asking->model.AttrAt(22, 3 + static_cast<int>(question.size()) + 3), 140);
  EXPECT_EQ(asking->model.AttrAt(21, 1), 7);

  if (replace) {
    EXPECT_EQ(NotesWithoutPrompt(),
              (std::vector<std::string>{"Decode start", "Decoding : DATA.Z3K --> DATA.BIN",
                                        "Decode finished"}));
    EXPECT_GT(backend().most_marks, 0);
    EXPECT_EQ(testkit::ReadFile(drive_c_ / "data.bin"), bytes);
  } else {
    // A refusal stops the command after its first note: no "Decoding" note and no "finished".
    EXPECT_EQ(NotesWithoutPrompt(), std::vector<std::string>{"Decode start"});
    EXPECT_EQ(testkit::ReadFile(drive_c_ / "data.bin"), "changed");
  }
  // The decoder's DATA.BIN goes into the existing data.bin, whose lower-case name stays; there is
  // no second file that differs only in case.
  EXPECT_EQ(FilesOnDrive(), (std::vector<std::string>{"DATA.Z3K", "data.bin"}));
}

INSTANTIATE_TEST_SUITE_P(YesAndNo, DecodeAnswer, ::testing::Bool(),
                         [](const auto& param_info) { return param_info.param ? "Yes" : "No"; });

TEST_F(MenuTest, SplitAsksTheSizeAndCombineJoinsThePiecesAgain) {
  testkit::WriteFile(drive_c_ / "data.bin", RandomBytes(2000));
  RunKeys("E{Enter}{Enter}Qy");
  const std::string encoded = testkit::ReadFile(drive_c_ / "DATA.Z3K");
  const size_t lines = testkit::DosLines(encoded).size();
  // A piece of 1 K takes 14 lines: 71 characters and CR LF are 73 bytes, and 14 * 73 = 1022.
  // Adding 13 rounds up, so 28 lines give 2 pieces and 29 give 3.
  const size_t total = (lines + 13) / 14;
  ASSERT_GE(total, 2u);
  // Piece numbers have three digits. The fixed "00" is right only while there are fewer than ten
  // pieces, which limits how large data.bin may grow here.
  const std::string of_total = " of 00" + std::to_string(total);

  Restart();
  RunKeys("S{Enter}{Enter}1{Enter}Qy");
  // Adding 512 rounds to the nearest K: 1535 bytes are shown as 1 and 1536 as 2.
  const std::string kilobytes = std::to_string((encoded.size() + 512) / 1024);
  const std::string question = "File size is " + kilobytes + " K-Bytes, enter split size in K : ";
  const TestBackend::Frame* asking = FrameShowing(22, 3, question);
  ASSERT_NE(asking, nullptr);
  EXPECT_EQ(asking->model.AttrAt(22, 3), 15);
  EXPECT_EQ(asking->model.AttrAt(21, 1), 7);
  std::vector<std::string> split_notes = {"Split start", "Split : Calculating for DATA.Z3K"};
  for (size_t n = 1; n <= total; ++n) {
    split_notes.push_back("Split [DATA.Z3K] : Creating DATA.00" + std::to_string(n) + of_total +
                          " (1 K)");
  }
  split_notes.push_back("Split finished");
  EXPECT_EQ(NotesWithoutPrompt(), split_notes);
  EXPECT_GT(backend().most_marks, 0);
  // The size question is gone when the progress box opens.
  ASSERT_TRUE(backend().first_progress_screen.has_value());
  // The question stood on row 22, the same row the marks use, so every cell between the frame's
  // sides must be blank when the bar opens.
  EXPECT_EQ(backend().first_progress_screen->Text(22, 2, 78), std::string(78, ' '));
  for (size_t n = 1; n <= total; ++n) {
    EXPECT_TRUE(testkit::Exists(drive_c_ / ("DATA.00" + std::to_string(n)))) << n;
  }

  // The wrong contents show that Combine really writes the file. As it exists, the script needs a
  // "y" for the overwrite question.
  testkit::WriteFile(drive_c_ / "DATA.Z3K", "old");
  Restart();
  RunKeys("C{Enter}{Enter}yQy");
  std::vector<std::string> combine_notes = {"Combine start", "Combine : Calculating for C:\\DATA"};
  for (size_t n = 1; n <= total; ++n) {
    combine_notes.push_back("Combine [DATA.Z3K] : Combining DATA.00" + std::to_string(n) +
                            of_total);
  }
  combine_notes.push_back("Combine finished");
  EXPECT_EQ(NotesWithoutPrompt(), combine_notes);
  EXPECT_GT(backend().most_marks, 0);
  EXPECT_EQ(testkit::ReadFile(drive_c_ / "DATA.Z3K"), encoded);
}

TEST_F(MenuTest, AnEmptySplitSizeEndsTheSplitQuietly) {
  testkit::WriteFile(drive_c_ / "DATA.Z3K", "(VORBANIX - [A : 01/01/26])\r\nab\r\n");
  // The Enters accept the mask, the first file in the list and an empty size, in that order.
  RunKeys("S{Enter}{Enter}{Enter}Qy");
  EXPECT_EQ(NotesWithoutPrompt(), std::vector<std::string>{"Split start"});
  EXPECT_EQ(backend().total_delay_ms(), 1000);  // the pauses after S and Q: no error box
  EXPECT_EQ(FilesOnDrive(), std::vector<std::string>{"DATA.Z3K"});
}

// The count takes in the line end: five characters and two for CR LF make 7, one fewer than the
// <8> in the end line.
TEST_F(MenuTest, AnOperationErrorShowsItsBoxAndTheMenuGoesOn) {
  // The count says 8 where the body holds 7: the menu reports it and decodes to the end.
  testkit::WriteFile(drive_c_ / "abc.z3k",
                     "(VORBANIX - [ABC.TXT : 06/30/89])\r\n8L3#$\r\n"
                     "(VORBANIX - END [ABC.TXT : 06/30/89]) <8>\r\n");
  // The second key passes the box that says where the count went wrong.
  RunKeys("D{Enter}{Enter}kkQy");
  const std::string error = "Character Count Error in : \"C:\\ABC.Z3K\"";
  const TestBackend::Frame* box = FrameShowing(22, 3, error);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->model.AttrAt(22, 3), 140);
  EXPECT_EQ(NotesWithoutPrompt(),
            (std::vector<std::string>{"Decode start", "Decoding : ABC.Z3K --> ABC.TXT",
                                      "Decode finished"}));
  EXPECT_EQ(testkit::ReadFile(drive_c_ / "ABC.TXT"), "abc");
}

TEST_F(MenuTest, ARepairIsToldInTheMessageArea) {
  // The text of an empty file, whose body of two blanks a mail hop stripped, with CR line
  // ends: the decode puts the blanks back and says so in a box before it finishes.
  testkit::WriteFile(
      drive_c_ / "e.z3k",
      "(VORBANIX - [E.TXT : 06/30/89])\r\r(VORBANIX - END [E.TXT : 06/30/89]) <4>\r");
  // The stripped body would have counted 2 blanks + 2 for its line end = 4, as the end line says.
  // One k is enough, for the box that tells of the repair.
  RunKeys("D{Enter}{Enter}kQy");
  ASSERT_NE(FrameShowing(22, 3, "restored the trailing blanks of 1 line of \"C:\\E.Z3K\""),
            nullptr);
  EXPECT_EQ(
      NotesWithoutPrompt(),
      (std::vector<std::string>{"Decode start", "Decoding : E.Z3K --> E.TXT", "Decode finished"}));
  EXPECT_EQ(testkit::ReadFile(drive_c_ / "E.TXT"), "");
}

TEST_F(MenuTest, CombineTakesThePiecesFromACaptureAndTellsTheRepair) {
  testkit::WriteFile(drive_c_ / "data.bin", std::string(1617, '\0') + RandomBytes(2000));
  RunKeys("E{Enter}{Enter}Qy");
  Restart();
  RunKeys("S{Enter}{Enter}1{Enter}Qy");
  const std::string encoded = testkit::ReadFile(drive_c_ / "DATA.Z3K");
  // The pieces in reverse order with mail lines between, blanks stripped, CR line ends.
  std::string capture;
  // n is unsigned, but the loop stops when it reaches 0, before a further step could wrap round.
  // The first number is the count of pieces, worked out as in the split test.
  for (size_t n = (testkit::DosLines(encoded).size() + 13) / 14; n >= 1; --n) {
    const fs::path piece = drive_c_ / ("DATA.00" + std::to_string(n));
    capture += "From: QK0QVX\r\r";
    for (std::string line : testkit::DosLines(testkit::ReadFile(piece))) {
      // For a line that is empty or all blanks, find_last_not_of gives npos, and npos + 1 is 0, so
      // the whole line is erased.
      line.erase(line.find_last_not_of(' ') + 1);
      capture += line + "\r";
    }
    // With the pieces gone, the capture is the only place the text can come from.
    fs::remove(piece);
  }
  testkit::WriteFile(drive_c_ / "CAPTURE.TXT", capture);
  // DATA.Z3K must not exist when Combine starts: the script has no answer for the overwrite
  // question, and an old copy would make the last check meaningless.
  fs::remove(drive_c_ / "DATA.Z3K");
  Restart();
  // The mask offered for Combine takes five {Bksp} to clear. The k passes the box about the
  // restored blanks.
  RunKeys("C{Bksp}{Bksp}{Bksp}{Bksp}{Bksp}CAPTURE.TXT{Enter}kQy");
  EXPECT_NE(FrameShowing(22, 3, "restored the trailing blanks of "), nullptr);
  EXPECT_EQ(NotesWithoutPrompt().back(), "Combine finished");
  EXPECT_EQ(testkit::ReadFile(drive_c_ / "DATA.Z3K"), encoded);
}

TEST_F(MenuTest, AFailureAfterTheProgressOpenedShowsItsBoxBeforeTheCursorComesBack) {
  // Without its end line the decode fails once its progress is open: the box stands on
  // the screen as the failed step left it, and the menu then shows the cursor again.
  testkit::WriteFile(drive_c_ / "abc.z3k", "(VORBANIX - [ABC.TXT : 06/30/89])\r\n8L3#$\r\n");
  RunKeys("D{Enter}{Enter}kkQy");
  const TestBackend::Frame* box = FrameShowing(22, 3, "\"(VORBANIX - END. . .\" not found");
  ASSERT_NE(box, nullptr);
  // The hidden cursor belongs to the open progress bar. It is still hidden while the box stands,
  // and the menu's next prompt must bring it back.
  EXPECT_EQ(box->model.cursor_shape(), screen::CursorShape::kHidden);
  EXPECT_EQ(MenuBeforeQuit().cursor_shape(), screen::CursorShape::kNormal);
}

TEST_F(MenuTest, AnErrorAboutAFileDeepInATreeFitsItsBox) {
  const fs::path deep = drive_c_ / "STATION" / "INCOMING" / "FROM-QK1XYZ" / "DECEMBER" / "DAY-20";
  testkit::WriteFile(deep / "ABC.Z3K",
                     "(VORBANIX - [ABC.TXT : 06/30/89])\r\n8L3#$\r\n"
                     "(VORBANIX - END [ABC.TXT : 06/30/89]) <8>\r\n");
  RunKeys("PC:\\STATION\\INCOMING\\FROM-QK1XYZ\\DECEMBER\\DAY-20{Enter}{Enter}D{Enter}{Enter}kkQy");
  // With the whole path the message would have 84 characters, but columns 3 to 79 hold 77. The
  // leading directories give way to "...", which leaves 68, and the file name stays readable.
  const std::string error =
      "Character Count Error in : \"...\\FROM-QK1XYZ\\DECEMBER\\DAY-20\\ABC.Z3K\"";
  const TestBackend::Frame* box = FrameShowing(22, 3, error);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->model.At(22, 80).ch, 186);  // the frame is whole
  // The message ends in column 70, so the nine cells up to column 79 must be blank.
  EXPECT_EQ(box->model.Text(22, 3 + static_cast<int>(error.size()), 77 - error.size()),
            std::string(77 - error.size(), ' '));
}

struct PathCase {
  const char* name;
  const char* keys;  // "%" stands for the scratch directory
  // The expected paths may hold "%" too; the test fills them in the same way as the keys.
  const char* input;
  const char* output;
};

void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.name;
}

class PathChange : public MenuTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathChange, NewPathsEndWithASeparatorAndAnEmptyAnswerKeepsThePath) {
  const PathCase& c = GetParam();
  // The text is taken by value, so the table's literals stay as they are and the same function
  // serves the keys and both expected paths.
  auto filled = [&](std::string text) {
    for (size_t at; (at = text.find('%')) != std::string::npos;) {
      text.replace(at, 1, scratch_.path().string());
    }
    return text;
  };
  RunKeys(filled(c.keys) + "Qy");
  const TestBackend::Frame* prompt =
      FrameShowing(22, 2, "Enter new INPUT drive and or file path => ");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->model.AttrAt(22, 2), 15);
  EXPECT_EQ(prompt->model.AttrAt(24, 1), 7);  // the box reaches row 24
  // While the command runs, the status box names it instead of showing the prompt.
  EXPECT_NE(FrameShowing(15, 3, "Change path(s)"), nullptr);

  EXPECT_EQ(state_.input_dir, filled(c.input));
  EXPECT_EQ(state_.output_dir, filled(c.output));
  const ScreenModel& menu = MenuBeforeQuit();
  EXPECT_EQ(menu.RowText(18), "Current input file path  : " + filled(c.input));
  EXPECT_EQ(menu.RowText(19), "Current output file path : " + filled(c.output));
  EXPECT_EQ(menu.AttrAt(19, 28), 2);
}

// DOS paths come back in upper case with one closing backslash, not two when it was typed. Paths
// that start with "/" keep their case and get a closing slash. C:\OUT does not exist when it is
// typed and is accepted all the same.
INSTANTIATE_TEST_SUITE_P(
    Table, PathChange,
    ::testing::Values(
        PathCase{"OnlyOutput", "P{Enter}c:\\out{Enter}", "C:\\", "C:\\OUT\\"},
        PathCase{"EndingWithBackslash", "PD:\\In\\{Enter}C:\\OUT\\{Enter}", "D:\\IN\\",
                 "C:\\OUT\\"},
        PathCase{"NeitherChanged", "P{Enter}{Enter}", "C:\\", "C:\\"},
        // Esc left the input directory empty: the current one, not the drive's root.
        PathCase{"EmptyInputKeptAsCurrentDirectory", "E{Esc}P{Enter}{Enter}", "C:\\", "C:\\"},
        PathCase{"LinuxPathsKeepTheirCase", "P%/In Box{Enter}%/Out{Enter}", "%/In Box/", "%/Out/"}),
    [](const auto& param_info) { return param_info.param.name; });

TEST_F(MenuTest, LinuxPathsAreNotUpperCasedAndFindTheirFiles) {
  // Mixed lies beside the directory that serves as drive C, not inside it, so no DOS path under C:
  // names it.
  const fs::path mixed = scratch_ / "Mixed";
  const std::string bytes = RandomBytes(100);
  testkit::WriteFile(mixed / "data.bin", bytes);
  fs::create_directory(mixed / "Out");
  state_.start_dir = mixed.string();  // as the system gives a directory under no drive

  RunKeys("E{Enter}{End}{Enter}Qy");  // "..", "Out", then the file
  EXPECT_EQ(MenuBeforeQuit().RowText(18), "Current input file path  : " + mixed.string() + "/");
  EXPECT_EQ(state_.input_dir, mixed.string() + "/");
  // Only the directory keeps its case; the file's name is stored in upper case and still finds
  // data.bin.
  EXPECT_EQ(state_.input_name, "DATA.BIN");
  EXPECT_TRUE(testkit::Exists(mixed / "DATA.Z3K"));

  // A Linux path typed in the field stands on its own, whatever the input directory.
  Restart();
  // The start directory now differs from the input directory kept from the first session, and the
  // typed path must win over both.
  state_.start_dir = (scratch_ / "c").string();
  // A full file name without wildcards starts the encoding straight from the field, so no second
  // Enter for a list follows. The output goes to Out, where no DATA.Z3K exists yet and no question
  // is asked.
  RunKeys("P{Enter}" + (mixed / "Out").string() + "{Enter}E{Bksp}{Bksp}{Bksp}" + mixed.string() +
          "/data.bin{Enter}Qy");
  EXPECT_TRUE(testkit::Exists(mixed / "Out" / "DATA.Z3K"));
  EXPECT_EQ(state_.input_dir, mixed.string() + "/");
}

struct ShellCase {
  const char* name;
  const char* comspec;
  const char* error;  // the line under the notice; empty when the shell ran
};

void PrintTo(const ShellCase& c, std::ostream* os) {
  *os << c.name;
}

class DosShell : public MenuTest, public ::testing::WithParamInterface<ShellCase> {};

TEST_P(DosShell, RunsTheCommandProcessorAndRedrawsTheMenu) {
  const ShellCase& c = GetParam();
  // Set for this scope only and put back when the test ends. /bin/true returns at once, so the
  // shell needs no input.
  ScopedEnv comspec("COMSPEC", c.comspec);
  RunKeys("!Qy");
  ASSERT_TRUE(backend().shell_screen.has_value());
  const ScreenModel& handed_over = *backend().shell_screen;
  EXPECT_EQ(handed_over.RowText(12), "DOS Shell - Enter \"EXIT\" to return");
  EXPECT_EQ(handed_over.AttrAt(12, 1), 15);
  EXPECT_EQ(handed_over.RowText(11), "");
  EXPECT_EQ(handed_over.RowText(15), "");  // rows 11 to 25 cleared
  EXPECT_EQ(handed_over.Text(2, CentredColumn(static_cast<int>(kTitle.size())),
                             static_cast<int>(kTitle.size())),
            kTitle);
  // The display is taken back exactly once, also when the command processor could not be started.
  EXPECT_EQ(backend().resumes(), 1);

  const TestBackend::Frame* error = FrameShowing(13, 1, "TpDOS Error #");
  if (*c.error != '\0') {
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->model.RowText(13), c.error);
    // The error line stays up for three seconds and then goes by itself, so the script holds no
    // key for it.
    EXPECT_EQ(error->delay_ms, 3000);
  } else {
    EXPECT_EQ(error, nullptr);
  }
  EXPECT_EQ(MenuBeforeQuit().RowText(11), kCommands);
  EXPECT_EQ(MenuBeforeQuit().RowText(12), "");
}

INSTANTIATE_TEST_SUITE_P(Table, DosShell,
                         ::testing::Values(ShellCase{"Runs", "/bin/true", ""},
                                           ShellCase{"Missing", "/nonexistent/command.com",
                                                     "TpDOS Error #2"}),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(MenuUiTest, NotesStayOnTheirRowAndAreCutAtTheBox) {
  // This test drives MenuUi directly, without the menu around it. No status box is drawn, so
  // column 61 stays blank unless a note runs over.
  TestBackend backend;
  screen::Screen screen(backend);
  MenuUi ui(screen);
  const std::string fits(58, 'n');  // up to column 60, the last inside the box
  ui.ShowMessage(MsgKind::kMsgNote, fits);
  EXPECT_EQ(screen.model().Text(15, 3, 58), fits);
  EXPECT_EQ(screen.model().At(15, 2).ch, ' ');
  EXPECT_EQ(screen.model().AttrAt(15, 2), 95);
  EXPECT_EQ(screen.model().At(15, 61).ch, ' ');

  // 62 characters go in and 58 come out: the tail must neither reach column 61 nor wrap to another
  // row.
  ui.ShowMessage(MsgKind::kMsgNote, std::string(58, 'a') + "tail");
  EXPECT_EQ(screen.model().Text(15, 3, 58), std::string(58, 'a'));
  EXPECT_EQ(screen.model().At(15, 61).ch, ' ');
  EXPECT_EQ(screen.model().RowText(14), "");

  // A short note must wipe out the long one before it. Reading from column 2 and trimming only the
  // right end also shows the blank kept in front.
  ui.ShowMessage(MsgKind::kMsgNote, "short");
  EXPECT_EQ(Trimmed(screen.model().Text(15, 2, 59)), " short");
}

}  // namespace
}  // namespace z3k
