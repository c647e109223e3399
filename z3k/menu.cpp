/*
 * Drives the full-screen menu: RunMenuOnTerminal builds the state and the screen, and Menu::Run
 * reads one key at a time and acts on it until the user quits. A file command takes a path from
 * the input field, splits it into the directory and name of the shared RunState, and runs the
 * operation with the menu's own Ui, which also reports the result. The directories stay in that
 * state between commands and serve the next one. Drawing that belongs together sits in Batch
 * scopes, which end before a key is read.
 */
#include "z3k/menu.h"

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/dos_path.h"
#include "z3k/command_line_ui.h"
#include "z3k/menu_ui.h"
#include "z3k/names.h"
#include "z3k/operations.h"
#include "z3k/screen/message_area.h"
#include "z3k/screen/pick_list.h"
#include "z3k/screen/shell.h"
#include "z3k/screen/terminal_backend.h"

namespace z3k {
namespace {

using screen::Attr;
using screen::Key;
using screen::KeyCode;
using screen::Rect;

constexpr std::uint8_t kTitleAttr = Attr(screen::kWhite, screen::kBlue);
constexpr std::uint8_t kStatusFrame = Attr(screen::kWhite, screen::kMagenta);
// Light grey, despite the name: the plain attribute for cleared areas and ordinary text.
constexpr std::uint8_t kBlack = Attr(screen::kLightGrey);
constexpr std::uint8_t kWhite = Attr(screen::kWhite);
constexpr std::uint8_t kYellow = Attr(screen::kYellow);
constexpr std::uint8_t kGreen = Attr(screen::kGreen);

// Rectangles are given as top, left, bottom, right, counted from 1, so this one covers rows 1 to 9
// over the full 80 columns.
constexpr Rect kTitleBox{1, 1, 9, 80};
constexpr Rect kStatusBox{14, 1, 16, 61};
constexpr Rect kMessageRows{21, 1, 24, 80};
constexpr int kHintRow = 8;
constexpr int kCommandRow = 11;
constexpr int kInputPathRow = 18;
constexpr int kOutputPathRow = 19;
// Both path labels are 27 characters long and start in column 1, which puts the value in column
// 28.
constexpr int kPathValueColumn = 28;

constexpr std::string_view kTitle = "Vorbanix (version 1.2 for PC/PC Compatible)";
constexpr std::array<std::string_view, 5> kCredits = {
    "Any file through text-only packet mail, and back again",
    "",
    "Written for the sysops of packet-radio BBS stations",
    "as one of the QK0QVX station utilities,",
    "and distributed with them as qvx-station-utils",
};
constexpr std::string_view kHint = "Press F1 for Information";
constexpr int kHintWidth = 35;  // what is blanked while a command runs
constexpr std::string_view kCommands =
    "(E)ncode   (D)ecode   (S)plit   (C)ombine   (P)ath   (!)DOS   (Q)uit";
// Columns of the letters in parentheses, to be counted again when kCommands changes: "(E)ncode"
// and three blanks fill columns 1 to 11, so the D of "(D)ecode" stands in 13.
constexpr std::array<int, 7> kHotKeyColumns = {2, 13, 24, 34, 46, 55, 64};

// The commands that work on one input file chosen in the file-name field.
struct FileCommand {
  unsigned char letter;
  std::string_view start_note;
  std::string_view mask;
  Result (*run)(RunState&, Ui&);
};
const std::array<FileCommand, 4> kFileCommands = {{
    {'E', "Encode start", "*.*", EncodeFile},
    {'D', "Decode start", "*.Z3K", DecodeFile},
    {'S', "Split start", "*.Z3K", SplitFile},
    {'C', "Combine start", "*.001", CombinePieces},
}};

// The file-name field on row 22.
constexpr int kFieldRow = 22;
constexpr int kFieldPromptColumn = 3;
constexpr int kFieldColumn = 18;
constexpr int kFieldWidth = 42;
// 15 characters of prompt, 42 of field and 17 from the closing bracket to the end of the hint; a
// smaller number would leave remains when the row is blanked.
constexpr int kFieldRowWidth = 74;  // prompt, field and the Esc hint

constexpr size_t kPathAnswerWidth = 128;

// The information pages: a box over the whole screen, the text in columns 4 to 77.
constexpr Rect kInformationBox{1, 2, 25, 79};
constexpr Rect kInformationText{7, 4, 22, 77};
constexpr std::uint8_t kInformationAttr = Attr(screen::kLightGrey, screen::kBlue);
constexpr std::uint8_t kInformationRed = Attr(screen::kLightRed, screen::kBlue);

constexpr std::array<std::string_view, 15> kAboutText = {
    "Packet mail carries text, and only some of it: lines of printable",
    "characters. Z3K turns a file of any kind into such a text. Its base-95",
    "code uses all 95 printable ASCII characters, the blank included, and packs",
    "six or seven bits of the file into each of them, 71 characters to a line.",
    "A header line names the file and the day it was encoded; the end line",
    "repeats both and carries a count of the characters between them.",
    "",
    "At the receiving station Z3K finds the header among the first ten lines,",
    "so the lines that mail puts ahead of a message do no harm, recreates the",
    "file under its own name and checks the count. A text too long for one",
    "message is split into numbered pieces of a chosen size, each with a check",
    "sum of its own, and the pieces are combined again before decoding.",
    "",
    "Z3K comes with the QK0QVX station utilities and is installed with them. It",
    "also runs from batch files: Z3K E, D, S or C and a file name do one job.",
};

constexpr std::array<std::string_view, 14> kCommandHelp = {
    "  ENCODE : Read any file for conversion to Z3K format.",
    "",
    "  DECODE : Read \".Z3K\" files to extract original file from Z3K file.",
    "",
    "  SPLIT : Split \".Z3K\" files into user defined K-byte segments of",
    "           'Z3KSPLIT' format.",
    "",
    "  COMBINE : Recombine 'Z3KSPLIT' format files.",
    "",
    "  PATH : Redefine input and/or output drive and/or path name.",
    "",
    "  QUIT : Quit the program.",
    "",
    "  ! : DOS Shell.  Type EXIT when finished.",
};

const FileCommand* FindFileCommand(const Key& key) {
  for (const FileCommand& command : kFileCommands) {
    if (key.IsLetter(command.letter))
      return &command;
  }
  return nullptr;
}

// DOS paths are upper-cased; a Linux path is found only by its exact name.
std::string DirectoryAsTyped(std::string_view dir) {
  return IsLinuxPath(dir) ? std::string(dir) : UpperCaseName(dir);
}

class Menu {
 public:
  Menu(RunState& state, screen::Screen& screen) : state_(state), screen_(screen), ui_(screen) {}

  // Needs start_dir set beforehand. The outer loop redraws everything after an action that covered
  // the menu, the inner one just renews the hint and the prompt.
  void Run() {
    state_.input_dir = WithDirSeparator(state_.start_dir);
    state_.output_dir = state_.input_dir;
    // No mouse: the menu is driven from the keyboard alone.
    for (Outcome outcome = Outcome::kRedraw; outcome != Outcome::kQuit;) {
      DrawScreen();
      do {
        ShowHint();
        ui_.ShowMessage(MsgKind::kMsgNote, "Enter selection : ");
        outcome = ActOn(screen_.ReadKey());
      } while (outcome == Outcome::kNextKey);
    }
    LeaveScreen();
  }

 private:
  enum class Outcome { kNextKey, kRedraw, kQuit };

  // F1 and the DOS shell draw over the menu and ask for a full redraw. The other commands end in
  // kNextKey, or kQuit after a confirmed Q, so the title and status box are not drawn again.
  Outcome ActOn(const Key& key) {
    if (key.code == KeyCode::kF1) {
      ShowInformation();
      return Outcome::kRedraw;
    }
    if (key.IsChar() && key.ch == '!') {
      RunDosShell();
      return Outcome::kRedraw;
    }
    bool quit = false;
    if (const FileCommand* command = FindFileCommand(key)) {
      EraseHint();
      ui_.ShowMessage(MsgKind::kMsgNote, command->start_note);
      RunFileCommand(*command);
    } else if (key.IsLetter('P')) {
      EraseHint();
      ui_.ShowMessage(MsgKind::kMsgNote, "Change path(s)");
      ChangePaths();
    } else if (key.IsLetter('Q')) {
      quit = AskQuit();
    } else {
      // A wrong key skips the clearing and the half-second pause that close a command.
      ui_.Report(Result::Failed("Invalid response"));
      return Outcome::kNextKey;
    }
    screen_.ClearRect(kMessageRows, kBlack);
    screen_.Delay(500);
    return quit ? Outcome::kQuit : Outcome::kNextKey;
  }

  void DrawScreen() {
    screen::Screen::Batch batch(screen_);
    // A command may have left a smaller window set, as DrawField and AskQuit do; without the
    // reset, ClearWindow would clear just that part.
    screen_.ResetWindow();
    screen_.SetAttribute(kBlack);
    screen_.SetCursorShape(screen::CursorShape::kNormal);
    screen_.ClearWindow();
    screen_.DrawBox(kTitleBox, kTitleAttr, kTitleAttr);
    screen_.WriteCentred(2, kTitle, kTitleAttr);
    for (size_t i = 0; i < kCredits.size(); ++i) {
      screen_.WriteCentred(3 + static_cast<int>(i), kCredits[i], kTitleAttr);
    }
    screen_.WriteAt(kCommandRow, 1, kCommands, kYellow);
    for (int column : kHotKeyColumns) screen_.SetAttributes(kCommandRow, column, 1, kWhite);
    DrawPaths();
    screen_.DrawBox(kStatusBox, kStatusFrame, kBlack);
  }

  // Called inside DrawScreen's batch and on its own from ChangePaths, so batches have to nest.
  void DrawPaths() {
    screen::Screen::Batch batch(screen_);
    DrawPath(kInputPathRow, "Current input file path  : ", state_.input_dir);
    DrawPath(kOutputPathRow, "Current output file path : ", state_.output_dir);
  }

  void DrawPath(int row, std::string_view label, std::string_view value) {
    screen_.WriteAt(row, 1, label, kYellow);
    // Cleared to the right edge first, or the tail of a longer earlier path would stay behind a
    // shorter one.
    screen_.ClearRect({row, kPathValueColumn, row, screen::kColumns}, kGreen);
    screen_.WriteAt(row, kPathValueColumn, value, kGreen);
  }

  void ShowHint() { screen_.WriteCentred(kHintRow, kHint, kTitleAttr); }
  void EraseHint() { screen_.WriteCentred(kHintRow, std::string(kHintWidth, ' '), kTitleAttr); }

  void RunFileCommand(const FileCommand& command) {
    PathParts parts = SplitPath(FileNameField(command.mask));
    // Also after Esc: the next list then shows the current directory.
    state_.input_dir = parts.dir;
    state_.input_name = parts.name;
    // Esc, an emptied field and a failed pick all end in an empty name, and then no operation
    // runs.
    if (!state_.input_name.empty())
      ui_.Report(command.run(state_, ui_));
  }

  // Returns the path of the chosen file, or empty when none was chosen.
  std::string FileNameField(std::string_view mask) {
    {
      screen::Screen::Batch batch(screen_);
      screen_.DrawBox(screen::kMessageArea, kBlack, kBlack);
      screen_.WriteAt(kFieldRow, kFieldPromptColumn,
                      "Enter infile: [" + std::string(kFieldWidth, ' ') + "]    ESC to exit.",
                      kWhite);
      screen_.SetCursorShape(screen::CursorShape::kNormal);
    }
    // The mask is ordinary text in the field: the user can erase it, extend it or accept it with
    // Enter.
    std::string text(mask);
    bool ended = false;
    while (!ended) {
      DrawField(text);
      Key key = screen_.ReadKey();
      switch (key.code) {
        case KeyCode::kEnter:
          if (!text.empty())
            text = PickFile(text);
          ended = true;
          break;
        case KeyCode::kEscape:
          text.clear();
          ended = true;
          break;
        case KeyCode::kBackspace:
          // pop_back on an empty string is undefined behaviour, so Backspace does nothing once the
          // field is empty.
          if (!text.empty())
            text.pop_back();
          break;
        case KeyCode::kChar:
          if (key.ch >= 32)
            text.push_back(static_cast<char>(key.ch));
          break;
        default:
          break;  // the other extended keys stand for no character
      }
    }
    screen_.WriteAt(kFieldRow, kFieldPromptColumn, std::string(kFieldRowWidth, ' '), kBlack);
    return text;
  }

  // The field shows the end of a text longer than itself, where the typing goes on.
  void DrawField(std::string_view text) {
    screen::Screen::Batch batch(screen_);
    std::string_view shown = text.size() > static_cast<size_t>(kFieldWidth)
                                 ? text.substr(text.size() - kFieldWidth)
                                 : text;
    // Blanked first, since Backspace makes the text shorter. WriteAt takes screen positions even
    // while the one-row window of the previous call is in force.
    screen_.WriteAt(kFieldRow, kFieldColumn, std::string(kFieldWidth, ' '), kWhite);
    screen_.WriteAt(kFieldRow, kFieldColumn, shown, kWhite);
    screen_.SetWindow({kFieldRow, 1, kFieldRow, screen::kColumns});
    // MoveTo counts within the window just set, so row 1 is screen row 22. The cursor runs from
    // column 18 for an empty field to 60, on the closing bracket, for a full one.
    screen_.MoveTo(1, kFieldColumn + static_cast<int>(shown.size()));
  }

  std::string PickFile(const std::string& text) {
    // A Linux path stands on its own: put after the input directory, it would name
    // another place ("/home/op/" + "/srv/in/*.z3k" is /home/op/srv/in).
    const std::string path = IsLinuxPath(text) ? text : state_.input_dir + text;
    screen::PickResult result = screen::PickFile(screen_, path);
    if (result.status != screen::kPickDone) {
      screen::ShowErrorBox(screen_, screen::PickStatusMessage(result));
      return "";
    }
    return result.path;
  }

  void ChangePaths() {
    {
      screen::Screen::Batch batch(screen_);
      screen_.DrawBox({21, 1, 24, 80}, kBlack, kBlack);
      screen_.SetWindow({22, 2, 23, 78});
      screen_.SetAttribute(kWhite);
      screen_.SetCursorShape(screen::CursorShape::kNormal);
    }
    screen_.Write("Enter new INPUT drive and or file path => ");
    std::string input = screen_.ReadLine(kPathAnswerWidth);
    // An empty answer keeps the old value, which still passes through the conversions below: after
    // Esc in the file field the input directory is empty, and EndedDirectory gives it the starting
    // directory's name.
    if (!input.empty())
      state_.input_dir = input;
    state_.input_dir = DirectoryAsTyped(state_.input_dir);
    screen_.Write("Enter new OUTPUT drive and or file path => ");
    std::string output = screen_.ReadLine(kPathAnswerWidth);
    if (!output.empty())
      state_.output_dir = output;
    state_.output_dir = DirectoryAsTyped(state_.output_dir);
    state_.input_dir = EndedDirectory(state_.input_dir);
    state_.output_dir = EndedDirectory(state_.output_dir);
    DrawPaths();
  }

  // An empty directory is the current one (a pick left without a choice leaves it so).
  // Given a bare backslash it would become the root of the drive, so the current
  // directory's name takes the separator instead.
  std::string EndedDirectory(const std::string& dir) const {
    return WithDirSeparator(dir.empty() ? state_.start_dir : dir);
  }

  bool AskQuit() {
    constexpr Rect kQuitBox{21, 1, 23, 21};
    constexpr std::string_view kQuestion = " QUIT (Y or N) ? ";
    {
      screen::Screen::Batch batch(screen_);
      screen_.DrawBox(kQuitBox, kWhite, kBlack);
      screen_.WriteAt(22, 2, kQuestion, Attr(screen::kLightGrey) | screen::kBlink);
      screen_.SetWindow({22, 2, 22, 20});
      // The 17 characters of the question fill screen columns 2 to 18; the window starts in column
      // 2, so its column 18 is screen column 19, right after them.
      screen_.MoveTo(1, static_cast<int>(kQuestion.size()) + 1);
    }
    bool yes = screen::ReadYesNo(screen_);
    screen_.ClearRect(kQuitBox, kBlack);
    return yes;
  }

  void RunDosShell() {
    {
      screen::Screen::Batch batch(screen_);
      // The window leaves the title box in rows 1 to 9 standing while the lower part is cleared.
      screen_.SetWindow({11, 1, 25, 80});
      screen_.SetAttribute(kWhite);
      screen_.ClearWindow();
      screen_.MoveTo(2, 1);
      screen_.WriteLine("DOS Shell - Enter \"EXIT\" to return");
      screen_.SetCursorShape(screen::CursorShape::kNormal);
    }
    int error = screen::RunShell(screen_);
    if (error != 0) {
      screen_.WriteLine("TpDOS Error #" + std::to_string(error));
      // Three seconds to read the error, because the redraw that follows wipes it.
      screen_.Delay(3000);
    }
  }

  // Shows two pages in one frame: a key turns from the first to the second, and another returns to
  // the menu, which Run then redraws.
  void ShowInformation() {
    {
      screen::Screen::Batch batch(screen_);
      screen_.SetCursorShape(screen::CursorShape::kHidden);
      screen_.DrawBox(kInformationBox, kTitleAttr, kInformationAttr, " Z3K Information ");
      screen_.WriteCentred(2, "Z3K (version 1.2 for PC and PC Compatibles)", kTitleAttr);
      screen_.WriteCentred(3, "One of the QK0QVX station utilities for packet-radio BBS sysops",
                           kTitleAttr);
      screen_.WriteCentred(5, "Files of any kind through mail that carries only text",
                           kInformationRed);
      WriteInformationText(kAboutText);
      screen_.WriteCentred(23, "73 de QK0QVX", kInformationRed);
      screen_.WriteCentred(25, " Press any key to Continue. ", kTitleAttr);
    }
    screen_.ReadKey();
    {
      screen::Screen::Batch batch(screen_);
      // Clears the text rows alone, so the frame, the headings and the foot line stay for the
      // second page; without it the longer lines of the first would show through.
      screen_.ClearRect(kInformationText, kInformationAttr);
      WriteInformationText(kCommandHelp);
    }
    screen_.ReadKey();
    screen_.SetCursorShape(screen::CursorShape::kNormal);
  }

  template <size_t N>
  void WriteInformationText(const std::array<std::string_view, N>& lines) {
    // Rows 7 to 22 hold 16 lines; a text with more would run into the greeting in row 23, so it
    // fails to compile.
    static_assert(N <= kInformationText.bottom - kInformationText.top + 1);
    for (size_t i = 0; i < N; ++i) {
      // Cut at the width of the text area, columns 4 to 77, so that an overlong line cannot reach
      // the frame.
      screen_.WriteAt(kInformationText.top + static_cast<int>(i), kInformationText.left,
                      lines[i].substr(0, kInformationText.Width()), kInformationAttr);
    }
  }

  // The title box stays standing; below it the screen is cleared, and the cursor waits
  // at the start of the box's last row for what comes after the program.
  void LeaveScreen() {
    screen::Screen::Batch batch(screen_);
    screen_.ClearRect({10, 1, screen::kRows, screen::kColumns}, kBlack);
    // MoveTo counts from the window, so the one left by AskQuit has to go before the cursor can be
    // put in row 9 of the screen.
    screen_.ResetWindow();
    screen_.SetAttribute(kBlack);
    screen_.MoveTo(kTitleBox.bottom, 1);
    screen_.SetCursorShape(screen::CursorShape::kNormal);
  }

  // State and screen belong to the caller and must outlive the menu; ui_ is built on the same
  // screen, so operations and menu draw in one place.
  RunState& state_;
  screen::Screen& screen_;
  MenuUi ui_;
};

}  // namespace

// Works on the Screen it is given, whatever the backend; start_dir must already be set, since both
// directories begin from it.
void RunMenu(RunState& state, screen::Screen& screen) {
  Menu(state, screen).Run();
}

int RunMenuOnTerminal() {
  RunState state;
  state.start_dir = platform::CurrentDosDir();
  try {
    // Backend and screen live inside the try block, so both are destroyed before a handler prints.
    // The screen, built on the backend, goes first.
    screen::TerminalBackend backend;
    screen::Screen screen(backend);
    RunMenu(state, screen);
  } catch (const screen::TerminalUnavailable& unavailable) {
    platform::ErrorConsole().Line("Z3K : Cannot show the menu - " +
                                  std::string(unavailable.what()));
    ShowUsage(platform::ErrorConsole());
    return 1;
  } catch (const screen::KeysEnded&) {
    // Standard error may still reach a person (a log, another terminal) when the
    // terminal itself cannot.
    std::fputs("Z3K : The terminal has gone - the menu ends\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace z3k
