#include "kwb/search.h"

#include <algorithm>
#include <array>

#include "common/log_line.h"
#include "common/log_scan.h"
#include "kwb/console_io.h"
#include "kwb/log_scan.h"
#include "kwb/text_format.h"
#include "platform/console.h"
#include "platform/dos_path.h"
#include "platform/file_names.h"
#include "platform/file_writer.h"

namespace kwb {
namespace {

constexpr size_t kKeywordColumn = 26;
constexpr int kPageLines = 24;

// The two listings differ in the prompt, in the case of the text shown and saved, and in how
// abbreviated lines count towards a page.
enum class Listing { kStation, kString };

struct StationChoice {
  int choice;
  std::string_view keyword;
};

constexpr StationChoice kStationChoices[] = {
    {1, common::kMsgIn},   {2, common::kMsgFwd}, {3, common::kMsgRead},
    {4, common::kMsgKill}, {5, common::kBbs},    {6, common::kBye},
};

// The refusal marker is tested before the events, so a refused arrival gets R and not I. That
// leaves D for a read message.
char EventLetter(std::string_view line) {
  if (line.find("(REJ)") != std::string_view::npos)
    return 'R';
  struct Letter {
    std::string_view keyword;
    char letter;
  };
  constexpr Letter kLetters[] = {{common::kMsgIn, 'I'},   {common::kMsgFwd, 'F'},
                                 {common::kBbs, 'C'},     {common::kBye, 'B'},
                                 {common::kMsgKill, 'K'}, {common::kMsgRead, 'D'}};
  for (const Letter& entry : kLetters) {
    if (common::IsEvent(line, entry.keyword))
      return entry.letter;
  }
  // A long line of no known event gets no letter: a blank keeps the fields apart.
  return ' ';
}

// Shortens a run of blanks to its first one, so "A   B  C" becomes "A B C". A run at the start
// also leaves one blank.
std::string CollapseBlanks(std::string_view text) {
  std::string collapsed;
  for (char c : text) {
    if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ')
      continue;
    collapsed.push_back(c);
  }
  return collapsed;
}

// The screen lines that a listed line takes, as each search has always counted them.
int ScreenLinesOf(Listing listing, std::string_view line, bool abbreviate) {
  bool wraps = line.size() >= kLongLine;
  // In a station listing a long line counts as two even when it is shown abbreviated. The count
  // starts at 1, so such a page is full after 12 long lines (1 + 24 = 25), while 23 single lines
  // fill one (1 + 23 = 24).
  if (listing == Listing::kString && abbreviate)
    return 1;
  return wraps ? 2 : 1;
}

// Shows the matching lines of the whole log page by page, saving each in full while the
// save file is open. A Q at a page prompt leaves at once.
class MatchListing {
 public:
  MatchListing(Session& session, Listing listing) : session_(&session), listing_(listing) {}

  // False once the sysop has asked to quit.
  bool Line(std::string_view line) {
    Session& session = *session_;
    auto& console = platform::Console();
    // The string search shows and saves the capital form it matched.
    std::string full = listing_ == Listing::kString ? UpperCase(line) : std::string(line);
    console.Line(session.abbreviate ? AbbreviateLine(line) : full);
    screen_lines_ += ScreenLinesOf(listing_, line, session.abbreviate);
    if (!session.flags.non_stop && screen_lines_ >= kPageLines) {
      console.HighIntensity();
      console.Write(listing_ == Listing::kStation ? "Enter C/c for non-stop. Enter q/Q to quit."
                                                  : "Enter C/c for non-stop. Enter q/Q to quit.  ");
      PagePause(session.flags);
      if (session.flags.quit_requested) {
        quit_ = true;
        return false;
      }
      screen_lines_ = 1;
      console.ClearScreen();
    }
    if (session.save.open)
      session.save.writer.WriteLine(full);
    return true;
  }

  bool quit() const { return quit_; }

 private:
  Session* session_;
  Listing listing_;
  int screen_lines_ = 1;
  bool quit_ = false;
};

// Lists the lines that `matches` accepts. The test may run on several threads at once: it
// only reads the session. It is called for every line of the log, directly rather than
// through a function object that hides it from the compiler.
template <typename Matches>
void ListMatches(Session& session, Listing listing, const Matches& matches) {
  session.flags = {};
  MatchListing listed(session, listing);
  common::ListLog(session.log, matches, listed, kLogAsItStands);
  if (!listed.quit())
    PagePause(session.flags);
}

void WriteStringSearchHelp() {
  auto& console = platform::Console();
  HighLine("This function has proven to be the most useful one for me.  It");
  HighLine("will allow you to enter 1 to 3 search variables that have to be");
  HighLine("found on any particular line.");
  console.Line("EXAMPLE:  Suppose I want to see the bulletins forwarded to QT0Q");
  console.Line("          between Dec 02 and Dec 05.  Easily done by this function");
  console.Line("          using the following variables in the search and by ");
  console.Line("          setting processing dates to Dec 02 and 03");
  console.Line("          QT0Q  MSGFWD  $");
  console.Line();
  console.Line();
}

// The capitals are needed because StringMatches looks for the text in the capital form of the
// line.
std::string AskSearchText(std::string_view prompt) {
  HighLine(prompt);
  return UpperCase(ReadAnswer(kSearchTextWidth));
}

void OpenSaveFile(Session& session) {
  auto& console = platform::Console();
  console.Line("Enter file name for output");
  std::string name = ReadAnswer(kPathInputWidth);
  if (name.empty()) {
    console.Line("No file name given; the save file is left as it was.");
    PagePause(session.flags);
    return;
  }
  // The log is only ever read: saving into it would destroy what is being listed.
  if (platform::SameFile(name, session.log_path)) {
    console.Line(name + " is the log file; it is never written.");
    PagePause(session.flags);
    return;
  }
  // The save file's directory is locked only while the file is looked at and created, so
  // that the other programs stay free to change that directory for the rest of the session;
  // another session saving into the same file is kept out by the claim on the file itself.
  // The file this session has open is its own already.
  // A file that another session saves into is waited for before the directory is
  // locked, so that no session waits for a claim while it holds a directory.
  const bool reopened = session.save.open && platform::SameFile(name, session.save.name);
  platform::FileClaim claim;
  const bool claimed = !reopened && platform::NameExists(name);
  if (claimed && !claim.Take(name)) {
    console.Line(claim.Failure());
    PagePause(session.flags);
    return;
  }
  platform::StationLock lock;
  if (!reopened && !lock.Take(name)) {
    console.Line(lock.Failure());
    PagePause(session.flags);
    return;
  }
  const bool exists = platform::NameExists(name);
  // A file made by another session in the moment between the looks.
  if (exists && !reopened && !claimed && !claim.Take(name)) {
    console.Line(claim.Failure());
    PagePause(session.flags);
    return;
  }
  if (exists) {
    console.Line(name + " exists.  Replace it? (Y/N)");
    char answer = ReadAnswerChar();
    if (answer != 'Y' && answer != 'y')
      return;
  }
  if (reopened)
    claim = std::move(session.save.claim);
  // A save file that is open already is closed whole before the next one begins.
  CloseSaveFile(session.save);
  // A name that was free is created exclusively: a link planted there after the look is
  // never written through.
  session.save.writer = exists ? platform::FileWriter::CreateOrThrow(name)
                               : platform::FileWriter::CreateNewOrThrow(name);
  if (!exists && !claim.Take(name)) {
    console.Line(claim.Failure());
    session.save.writer.Close();
    PagePause(session.flags);
    return;
  }
  session.save.claim = std::move(claim);
  session.save.name = name;
  session.save.open = true;
}

void CloseSaveFileChoice(Session& session) {
  // The name has to be printed first, since closing clears it.
  platform::Console().Line("Closing output file " + session.save.name);
  CloseSaveFile(session.save);
}

void ToggleAbbreviation(Session& session) {
  auto& console = platform::Console();
  for (std::string_view line : {
           "This function will turn on display abbreviation.  This is",
           "because some of the lines in MSYS.LOG are a bit longer",
           "than the 80 characters available on the screen and it makes",
           "a quick display of this long line a bit confusing when it",
           "line wraps.",
           "This function will abbreviate the necessary lines to 80 ",
           "characters or less.  Instead of the day of the week and ",
           "date, the day-of-the-year (1-366) is displayed.",
           "Next is the abbreviated time followed immediately with a",
           "single character.  This character is interpreted as follows:",
           "I=MSGIN F=MSGFWD C=CONNECT B=BYE R=REJECT D=READ K=KILL",
           "",
           "Please note that output file is never abbreviated",
           "",
       }) {
    console.Line(line);
  }
  console.Line(session.abbreviate ? "ABBREVIATION IS ON " : "ABBREVIATION IS OFF");
  console.Line();
  console.Line();
  console.Line("Toggle?");
  char answer = ReadAnswerChar();
  // Only the display changes; ListMatches saves the full line either way.
  if (answer == 'Y' || answer == 'y')
    session.abbreviate = !session.abbreviate;
}

void DrawSearchMenu(const Session& session) {
  auto& console = platform::Console();
  console.ClearScreen();
  console.Line("                                                                 SEARCH SCREEN");
  console.Line();
  console.Line();
  console.Line();
  console.Line("                  (1) MSGs IN from a particular station.");
  console.Line("                  (2) MSGs FWDed to a particular station.");
  console.Line("                  (3) MSGs READ by a particular station.");
  console.Line("                  (4) MSGs KILLED by a particular station.");
  console.Line();
  console.Line("                  (5) display CONNECTS from a particular station.");
  console.Line("                  (6) display DISCONNECTS from a particular station.");
  console.Line();
  console.Line("                  (7) SEARCH FOR STRING.");
  console.Line();
  console.Line("                  (8) OPEN disk SAVE file.");
  console.Line("                  (9) CLOSE disk SAVE file.");
  console.Line();
  console.Line(std::string("                 (10) Toggle display ABBREVIATION.  NOW ") +
               (session.abbreviate ? "ON" : "OFF"));
  console.Line();
  console.Line("                 (11) RETURN TO MAIN MENU.");
  console.Line();
  console.Line();
  console.HighIntensity();
  // The state is read from the name alone, which works because OpenSaveFile and CloseSaveFile
  // change the name and the open flag together.
  console.Line("                                                Save file " + session.save.name +
               (session.save.name.empty() ? " CLOSED.." : " OPEN...."));
  console.Line();
  console.Line();
  console.Line();
  console.Line("Pick an operation:");
  console.NormalIntensity();
}

// The result is empty for a number outside 1 to 6, which tells SearchSubmenu that the choice is
// not a station search.
std::string_view StationKeyword(int choice) {
  for (const StationChoice& entry : kStationChoices) {
    if (entry.choice == choice)
      return entry.keyword;
  }
  return {};
}

}  // namespace

std::string AbbreviateLine(std::string_view line) {
  if (line.size() < kLongLine)
    return std::string(line);
  // "Dec 02" gives 335 + 2 = 337, as the month table always counts 29 days for February. A date
  // that cannot be read gives 0.
  std::string text = std::to_string(DayOfYear(Columns(line, 5, kDateWidth))) + " ";
  text += Columns(line, 12, 5);  // hours and minutes
  text += EventLetter(line);
  text += ' ';
  // The fields after the keyword and its one blank.
  size_t from = kKeywordColumn - 1;
  while (from < line.size() && line[from] != ' ') ++from;
  // For a five-letter keyword at columns 26 to 30, `from` stops at index 30 and moves to 31, which
  // is column 32. With no blank after the keyword it stays at the line's end, and the fields are
  // empty.
  if (from < line.size())
    ++from;
  // At most 80 characters are taken before the blanks collapse. The prefix takes 11 with a
  // three-digit day, so the result can still be too long and is cut again below.
  text += CollapseBlanks(line.substr(from, kLongLine));
  if (text.size() > kLongLine)
    text.resize(kLongLine);
  return text;
}

bool StationMatches(const Selection& selection, std::string_view line, std::string_view keyword,
                    std::string_view call) {
  return StationTest(selection, keyword, call)(line);
}

bool StringMatches(const Selection& selection, std::string_view line,
                   const std::string (&texts)[3]) {
  return StringTest(selection, texts)(line);
}

StationTest::StationTest(const Selection& selection, std::string_view keyword,
                         std::string_view call)
    : selection_(&selection),
      keyword_(keyword),
      pattern_(common::PatternOf(keyword)),
      call_(call) {}

bool StationTest::IsKeywordEvent(std::string_view line) const {
  if (keyword_.size() > sizeof pattern_.bytes)
    return common::IsEvent(line, keyword_);
  return common::IsEvent(line, pattern_);
}

bool StationTest::NoEarlierCall(std::string_view line, size_t index) const {
  return line.substr(0, index + call_.size() - 1).find(call_) == std::string_view::npos;
}

StringTest::StringTest(const Selection& selection, const std::string (&texts)[3])
    : selection_(&selection),
      range_set_(RangeSet(selection)),
      texts_{CapitalsSearch(texts[0]), CapitalsSearch(texts[1]), CapitalsSearch(texts[2])} {}

bool StringTest::operator()(std::string_view line) const {
  if (line.empty() || (range_set_ && !InDateRange(*selection_, line)))
    return false;
  return std::all_of(texts_.begin(), texts_.end(),
                     [&](const CapitalsSearch& text) { return text.FoundIn(line); });
}

void StationSearch(Session& session, std::string_view keyword, std::string_view call) {
  ListMatches(session, Listing::kStation, StationTest(session.selection, keyword, call));
}

void StringSearch(Session& session) {
  session.log.Rewind();
  WriteStringSearchHelp();
  std::string texts[3];
  texts[0] = AskSearchText("Enter string to search for... search is not case sensitive");
  texts[1] = AskSearchText("Secondary search item?  Hit enter if none.");
  texts[2] = AskSearchText("Third search item?  Hit enter if none.");
  ListMatches(session, Listing::kString, StringTest(session.selection, texts));
}

void SearchSubmenu(Session& session) {
  auto& console = platform::Console();
  while (true) {
    session.log.Rewind();
    DrawSearchMenu(session);
    std::optional<int> choice = ReadMenuNumber();
    // An empty keyword stands for both an unreadable answer and a choice that is no station
    // search.
    std::string_view keyword = choice ? StationKeyword(*choice) : std::string_view{};
    std::string call;
    if (!keyword.empty()) {
      console.Line("What CALLSIGN are you looking for?");
      call = UpperCase(ReadAnswer(kSearchTextWidth));
    }
    // The call sign is asked for before this, so that the listing starts on an empty screen; that
    // is why the keyword is tested twice.
    console.ClearScreen();
    if (!keyword.empty()) {
      StationSearch(session, keyword, call);
      continue;
    }
    // An answer that is no number becomes 0 and ends in the default branch.
    switch (choice.value_or(0)) {
      case 7:
        StringSearch(session);
        break;
      case 8:
        OpenSaveFile(session);
        break;
      case 9:
        CloseSaveFileChoice(session);
        break;
      case 10:
        ToggleAbbreviation(session);
        break;
      case 11:
        // The save file is not closed on leaving, so a later search can go on adding to it.
        return;
      default:
        console.Line("Not a valid response... try again");
        break;
    }
  }
}

void CloseSaveFile(SaveFile& save) {
  if (save.open)
    save.writer.Close();
  save.claim.Release();
  save.name.clear();
  save.open = false;
}

}  // namespace kwb
