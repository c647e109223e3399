/*
 * Leads the user through the program on the console: the start-up screens, the log path, then a
 * loop that hands each menu choice to the function for it. The Session carries what the steps
 * share: the open log and its path, the date and kind selection, the flags and the save file. The
 * two dialogs change only the selection, which the grids and the NTS report draw on when they next
 * read the log. OpenLog has to succeed before MainMenu runs, because the log is rewound there
 * ahead of each choice.
 */
#include "kwb/menus.h"

#include <array>

#include "common/hour_grid.h"
#include "kwb/console_io.h"
#include "kwb/grids.h"
#include "kwb/nts_report.h"
#include "kwb/overview.h"
#include "kwb/search.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/dos_path.h"
#include "platform/file_names.h"

namespace kwb {
namespace {

// The shades of the banner's frame, from the outside in.
constexpr char kLightShade = static_cast<char>(176);
constexpr char kMediumShade = static_cast<char>(177);
constexpr char kDarkShade = static_cast<char>(178);
constexpr char kFullBlock = static_cast<char>(219);
// The frame takes 3 + 3 + 4 + 7 = 17 columns on each side, so 32 columns inside make 66, the width
// of the full rows in BannerLines. If one of these widths changes, the others must follow.
constexpr size_t kBannerInterior = 32;
constexpr int kBannerScrollLines = 25;
constexpr int kFarewellPauseMs = 1000;

// A count of 0 gives an empty string, which the medium rows of BannerLines rely on when they ask
// for no inner shade.
std::string Shade(char shade, size_t count) {
  return std::string(count, shade);
}

// A banner line whose frame closes in on a middle part of `core`.
std::string BannerLine(const std::string& core) {
  return "     " + core;
}

std::string FramedInterior(std::string_view interior) {
  return BannerLine(Shade(kLightShade, 3) + Shade(kMediumShade, 3) + Shade(kDarkShade, 4) +
                    Shade(kFullBlock, 7) + std::string(interior) + Shade(kFullBlock, 7) +
                    Shade(kDarkShade, 4) + Shade(kMediumShade, 3) + Shade(kLightShade, 3));
}

// An odd blank goes to the right: "K W B" in 32 columns gets 13 blanks before it and 14 after.
// `text` must not be longer than `width`, as the difference is unsigned and would wrap round to a
// huge count.
std::string Centred(std::string_view text, size_t width) {
  size_t left = (width - text.size()) / 2;
  return std::string(left, ' ') + std::string(text) + std::string(width - left - text.size(), ' ');
}

void WriteLines(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) platform::Console().Line(line);
}

void EmptyLines(int count) {
  for (int i = 0; i < count; ++i) platform::Console().Line();
}

void ShowBanner(RunFlags& flags) {
  auto& console = platform::Console();
  console.ClearScreen();
  console.HighIntensity();
  // The banner stays in code page 437 until here, because there a shade is one byte and the string
  // lengths are the column widths. In UTF-8 a shade takes several bytes.
  for (const std::string& line : BannerLines()) console.Line(platform::Cp437ToUtf8(line));
  console.Line();
  console.NormalIntensity();
  PagePause(flags);
  // The first line end closes the prompt's line; the rest scroll the banner away.
  EmptyLines(kBannerScrollLines);
  console.ClearScreen();
}

void ShowCredits(RunFlags& flags) {
  WriteLines({
      "KWB, the MSYS log analyser of the QK0QVX station suite, December 2026.",
      "Updated and improved until",
      "final release of ver. 2.03",
      "on December 21st, 1990.",
      "",
      "This build: C++20 on Linux; the log may end its lines in CR LF or LF alone.",
  });
  HighLine("There are no fancy graphics or machine specific routines so that");
  HighLine("the program can maintain a high degree of portability around the");
  HighLine("Packet Network.  All screen writes are compatible with the Monochrome Monitor");
  WriteLines({
      "",
      "Packet BBS address: QK0QVX @ QK0QVX",
      "If someone asks....",
      "I will be glad to mail them a disk.  SASM to:",
  });
  HighLine("The QK0QVX station suite");
  HighLine("Call sign QK0QVX");
  HighLine("No postal address: please ask by packet mail.");
  HighLine("No telephone: packet mail only.");
  EmptyLines(3);
  PagePause(flags);
}

// Changes log_path only once the log is open, so that the path always names the log in use.
// CompleteReport depends on that when it compares the path with the report's name. A false result
// makes OpenLog ask again.
bool TryOpenLog(Session& session, const std::string& path) {
  // A path cut at the input width is not the one that was typed.
  if (path.size() > kLongestPath)
    return false;
  if (!session.log.Open(path))
    return false;
  session.log_path = path;
  return true;
}

// ---------------------------------------------------------------------------------------
// The selection dialogs.

// A date typed at the dialog, in the log's letter case; empty when the answer was empty.
std::string AskDate(std::string_view prompt) {
  platform::Console().Line(prompt);
  return NormaliseDate(ReadAnswer(kDateWidth));
}

// Sets the range as a whole or clears it. Nothing is stored until both dates have passed
// DayOfYear, where 0 stands for a date that is not accepted. If "Dec 03" is followed by a rejected
// ending date, the range is cleared, not left half set, and a range from an earlier visit goes
// too. After a rejected beginning date the ending date is not asked for.
void DateDialog(Selection& selection) {
  auto& console = platform::Console();
  console.ClearScreen();
  WriteLines({
      "You MUST use the 3 letter month abbreviation that is used in the log. (don't",
      "worry about upper or lower case... it is taken care of.) ",
      "Example: aug",
      "Also, you must use the 2 number format for the day of the month.",
      "Example: 02",
      "",
  });
  HighLine("To skip this function, press enter for the next 2 date prompts..");
  HighLine("This will reset the program to process the entire log file.");
  EmptyLines(3);
  // A rejected date is not reported: the menu's prompt line shows "?" to "?" again.
  std::string begin_date = AskDate("Enter beginning date in log file format, ie. Dec 03");
  int begin_day = DayOfYear(begin_date);
  if (begin_day == 0) {
    ClearRange(selection);
    return;
  }
  std::string end_date = AskDate("Enter ending date in log file format, ie Dec 31");
  int end_day = DayOfYear(end_date);
  if (end_day == 0) {
    ClearRange(selection);
    return;
  }
  // The order of the two dates is not tested here: Dec 28 to Jan 03 reaches FillSelectedDays with
  // the larger day first.
  selection.begin_date = begin_date;
  selection.end_date = end_date;
  FillSelectedDays(selection, begin_day, end_day);
}

// `off_line` is a whole line and not just a name, since its text is written as it stands, leading
// blank included. Only the on state is put together from `name`.
void WriteSwitchLine(std::string_view name, bool on, std::string_view off_line) {
  auto& console = platform::Console();
  if (on) {
    HighText(name);
    console.Line(" messages will be printed");
  } else {
    console.Line(off_line);
  }
  console.Line();
}

// Each key flips its switch in the selection at once, and the next round shows the new state.
// There is no way to cancel: Q leaves with the switches as they are. Any other key only redraws
// the screen, because `break` leaves the switch and not the loop.
void KindDialog(Selection& selection) {
  auto& console = platform::Console();
  while (true) {
    console.ClearScreen();
    WriteSwitchLine("BULL", selection.bull_on, "BULL messages OFF");
    WriteSwitchLine("NTS", selection.nts_on, "NTS messages OFF");
    WriteSwitchLine("SP", selection.sp_on, " SP messages OFF");
    EmptyLines(4);
    HighLine("Do you wish to toggle one of these? If so press B,N or P.  Q=quit");
    switch (ReadAnswerChar()) {
      case 'b':
      case 'B':
        selection.bull_on = !selection.bull_on;
        break;
      case 'n':
      case 'N':
        selection.nts_on = !selection.nts_on;
        break;
      case 'p':
      case 'P':
        selection.sp_on = !selection.sp_on;
        break;
      case 'q':
      case 'Q':
        return;
      default:
        break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The KWB submenu of day/hour grids.

void DrawKwbMenu() {
  auto& console = platform::Console();
  console.ClearScreen();
  console.Line("                                                                     KWB SCREEN");
  EmptyLines(3);
  // Choices 1 to 6 must stay in the order of kEventGrids, as KwbSubmenu turns the number into an
  // index and takes the title and keyword from there.
  WriteLines({
      "                          (1) MSGIN to this MSYS station.",
      "                          (2) MSGFWD from this MSYS station.",
      "                          (3) MSGREAD at this MSYS station.",
      "                          (4) MSGKILLED at this MSYS station.",
      "  output is",
      "  date/hour               (5) CONNECTS to this station.",
      "  grid for                (6) DISCONNECTS from this station.",
      "  all options.",
      "                          (7) PRODUCE COMPLETE REPORT IN KWB.DAT FILE.",
      "",
      "                          (8) return to main menu.",
  });
  EmptyLines(3);
  HighLine("Pick an operation:");
}

void CompleteReport(Session& session) {
  auto& console = platform::Console();
  // The log is only ever read: a log kept under the report's name stays untouched.
  if (platform::SameFile(kReportFileName, session.log_path)) {
    console.Line("KWB.DAT is the log file; it is never written.");
  } else {
    // The log stands at its first line here, as KwbSubmenu rewinds it before it draws the menu.
    // The name test above has to come first, since this call replaces whatever file bears the
    // report's name.
    WriteCompleteReport(session.log, session.selection);
    console.Line("KWB output can now be found in KWB.DAT file.");
  }
  PagePause(session.flags);
}

// Carries out one choice and returns to the main menu; only an answer that is no valid choice goes
// round the loop again.
void KwbSubmenu(Session& session) {
  auto& console = platform::Console();
  console.ClearScreen();
  while (true) {
    session.log.Rewind();
    DrawKwbMenu();
    // An answer that is not a number becomes 0, which no choice uses, and so ends up with the
    // invalid ones.
    int choice = ReadMenuNumber().value_or(0);
    // The upper bound follows the size of kEventGrids. A seventh event there would take choice 7
    // before the test for the complete report is reached. Choice 3 reads index 2, the MSGREAD
    // grid.
    if (choice >= 1 && choice <= static_cast<int>(kEventGrids.size())) {
      const EventGrid& event = kEventGrids[static_cast<size_t>(choice - 1)];
      common::HourGrid grid = CountEvent(session.log, session.selection, event.keyword);
      PrintScreenGrid(grid, event, session.flags);
      // PrintScreenGrid pauses only between its halves. Without this second pause the main menu
      // would clear the screen before the later days and the totals could be read.
      PagePause(session.flags);
      return;
    }
    if (choice == 7) {
      CompleteReport(session);
      return;
    }
    if (choice == 8)
      return;
    console.Line("Not a valid response... try again");
  }
}

// ---------------------------------------------------------------------------------------
// The main menu.

void DrawMainMenu(const Selection& selection) {
  auto& console = platform::Console();
  console.ClearScreen();
  WriteLines({
      "                               M A I N   M E N U",
      "                             =====================",
      "",
      "",
      "                  (1) SEARCH SUBMENU (callsign/string search.)",
      "                  (2) KWB SUBMENU (time/date analysis)",
      "",
      "                  (3) NTS ANALYSIS (sent,rec,orig,del)",
      "",
      "                  (4) Enter range of Dates for ALL processes.",
      "                      NOTE:  If you do not use this option, then the entire Log",
      "                             will be processed as if it were a single month.",
      "",
      "                  (5) RESTRICT ALL FUNCTIONS to just BULLS, NTS or SP types.",
      "",
      "                  (6) QUICK OVERVIEW of msys.log file.",
      "",
      "                  (7) EXIT program.",
  });
  EmptyLines(3);
  HighLine("Pick a function                                   Dates:" + selection.begin_date +
           " to " + selection.end_date);
}

}  // namespace

// Builds the upper part and mirrors it. Indexes 0 to 8 are the rows from light shade to full
// block, 9 to 13 the framed middle with its three texts, and the loop adds the first nine again in
// reverse: 14 + 9 = 23 lines. Each row has 66 columns after the left margin.
std::vector<std::string> BannerLines() {
  std::vector<std::string> lines;
  auto outer = [](size_t light, size_t medium, std::string inner) {
    return BannerLine(Shade(kLightShade, light) + Shade(kMediumShade, medium) + inner +
                      Shade(kMediumShade, medium) + Shade(kLightShade, light));
  };
  std::string light = BannerLine(Shade(kLightShade, 66));
  std::string medium = outer(3, 0, Shade(kMediumShade, 60));
  std::string dark = outer(3, 3, Shade(kDarkShade, 54));
  std::string block =
      outer(3, 3, Shade(kDarkShade, 4) + Shade(kFullBlock, 46) + Shade(kDarkShade, 4));
  std::string blank = FramedInterior(std::string(kBannerInterior, ' '));
  lines = {light, light, medium, medium, dark, dark, block, block, block, blank};
  lines.push_back(FramedInterior(Centred("K W B", kBannerInterior)));
  lines.push_back(FramedInterior(Centred("the MSYS log analyser", kBannerInterior)));
  // The blanks are part of the text because FramedInterior neither pads nor cuts. A new wording
  // must fill kBannerInterior columns again, or the right side of the frame shifts.
  lines.push_back(FramedInterior("             ver 2.07           "));
  lines.push_back(blank);
  // The index is signed so that the loop can end below 0; an unsigned one would wrap round and
  // never fail the test.
  for (int i = 8; i >= 0; --i) lines.push_back(lines[static_cast<size_t>(i)]);
  return lines;
}

void ShowBannerAndCredits(RunFlags& flags) {
  platform::Console().NormalIntensity();
  ShowBanner(flags);
  ShowCredits(flags);
}

void OpenLog(Session& session) {
  auto& console = platform::Console();
  console.ClearScreen();
  console.NormalIntensity();
  console.Line("KWB assumes input file to be: \\MSYS\\MSYS.LOG, if different");
  console.Line("enter it now....  PRESS ENTER TO USE DEFAULT.");
  std::string path = ReadAnswer(kPathInputWidth);
  if (path.empty())
    path = kDefaultLogPath;
  // Only a path that opens leads on; an empty answer here is tried as it stands.
  while (!TryOpenLog(session, path)) {
    console.Line("Cant find " + path);
    console.Line("KWB needs the complete path and name of the log file to be used");
    HighLine("Example: d:\\msys\\log\\msys.log");
    path = ReadAnswer(kPathInputWidth);
  }
}

void MainMenu(Session& session) {
  auto& console = platform::Console();
  while (true) {
    // The flags live as long as the session, so a quit requested during one choice would still be
    // set during the next without this reset.
    session.flags.quit_requested = false;
    DrawMainMenu(session.selection);
    int choice = ReadMenuNumber().value_or(0);
    session.log.Rewind();
    switch (choice) {
      case 1:
        SearchSubmenu(session);
        break;
      case 2:
        KwbSubmenu(session);
        break;
      case 3:
        // NtsReport opens with its question and clears the screen only after the count, so the
        // menu has to be cleared here.
        console.ClearScreen();
        NtsReport(session.log, session.selection, session.flags);
        break;
      case 4:
        DateDialog(session.selection);
        break;
      case 5:
        KindDialog(session.selection);
        break;
      case 6:
        QuickOverview(session.log, session.flags);
        break;
      case 7:
        return;
      default:
        console.Line("Incorrect response....try again");
        break;
    }
  }
}

// Runs only after the menu's exit choice. When the input ends early, Run does not get here and
// closes the save file itself, so a new step that must happen on both ways out belongs in both
// places. The pause leaves the last line on the screen for a second before the program ends.
void Farewell(Session& session) {
  auto& console = platform::Console();
  console.ClearScreen();
  console.Line("73 de QK0QVX @ QK0QVX.  Thank you for using KWB, the MSYS log analyser.");
  platform::Pause(kFarewellPauseMs);
  session.log.Close();
  CloseSaveFile(session.save);
}

}  // namespace kwb
