#include "msgsplit/msgsplit.h"

#include <optional>

#include "platform/console.h"
#include "platform/file_names.h"
#include "platform/file_writer.h"
#include "platform/replacement_file.h"
#include "platform/station_lock.h"
#include "platform/text_reader.h"

namespace msgsplit {
namespace {

// The files are read whole, every line however long, with a Ctrl-Z inside the text
// seen rather than taken for the end: the run moves their lines and erases the message
// list, so nothing may be left behind.
platform::TextReader OpenWhole(platform::TextReader reader) {
  reader.KeepCtrlZInside();
  return reader;
}

// Opens a running list. One that does not exist yet reads as the one empty line it starts
// with, and is made only when the new lists take the places of the old: a run that stops
// before then leaves the directory as it found it. Anything at the name, a link that leads
// nowhere included, is the list, and is opened or reported as such.
std::optional<platform::TextReader> OpenRunningList(std::string_view name) {
  if (!platform::NameExists(name))
    return std::nullopt;
  return OpenWhole(platform::TextReader::OpenOrThrow(name));
}

// Copies every line, the last one included: an empty file gives one empty line.
void CopyLines(platform::TextReader& from, platform::FileWriter& to) {
  std::string line;
  do {
    from.ReadLine(line, platform::kWholeLine);
    to.WriteLine(line);
  } while (!from.AtEnd());
}

void CopyRunningList(std::optional<platform::TextReader>& from, platform::FileWriter& to) {
  if (from)
    CopyLines(*from, to);
  else
    to.WriteLine("");
}

void SortLines(platform::TextReader& messages, platform::FileWriter& bulletins,
               platform::FileWriter& others) {
  std::string line;
  do {
    messages.ReadLine(line, platform::kWholeLine);
    (IsBulletinLine(line) ? bulletins : others).WriteLine(line);
  } while (!messages.AtEnd());
}

// A Ctrl-Z moved into a running list would end that list for every DOS reader there, and
// all lines added after it would be hidden from them for good. The run stops instead,
// changing nothing, and names the file so that the character can be taken out.
bool ReportCtrlZInside(const platform::TextReader& file, std::string_view name) {
  if (!file.CtrlZInside())
    return false;
  platform::ErrorConsole().Line(std::string(name) +
                                " holds a Ctrl-Z before its end; nothing was changed.");
  return true;
}

}  // namespace

bool IsBulletinLine(std::string_view line) {
  size_t dollar = line.find('$');
  return dollar != std::string_view::npos && dollar < 14;
}

int Run(const std::vector<std::string>&) {
  platform::ConsoleStream& out = platform::Console();
  out.Line("Creating files........");
  // The three lists change together, so one lock, named after the bulletin list, keeps
  // them all for one run.
  const platform::StationLock lock = platform::TakeStationLock(kBullList);
  platform::TextReader messages = OpenWhole(platform::TextReader::OpenOrThrow(kMessageList));
  std::optional<platform::TextReader> bull = OpenRunningList(kBullList);
  std::optional<platform::TextReader> sp = OpenRunningList(kSpList);
  platform::NamedTemporary new_bull(kNewBullList);
  platform::NamedTemporary new_sp(kNewSpList);

  out.Line("Initializing bull file.");
  CopyRunningList(bull, new_bull.writer());
  out.Line("Initializing sp file.");
  CopyRunningList(sp, new_sp.writer());
  out.Line("Reading in msglist.dat file");
  SortLines(messages, new_bull.writer(), new_sp.writer());
  if ((bull && ReportCtrlZInside(*bull, kBullList)) || (sp && ReportCtrlZInside(*sp, kSpList)) ||
      ReportCtrlZInside(messages, kMessageList)) {
    return kCtrlZInsideExit;
  }

  out.Line("Closing files.......");
  messages.Close();
  if (bull)
    bull->Close();
  if (sp)
    sp->Close();
  new_bull.Close();
  new_sp.Close();
  // The new lists replace the old ones each in one step, and the message list goes only
  // after both: a run that stops anywhere here loses no line (at worst the next run
  // sorts msglist.dat a second time).
  new_bull.MoveOver(kBullList);
  new_sp.MoveOver(kSpList);
  platform::EraseFile(kMessageList);

  out.Line("Thank you for using the QVX utilities!  73 de Kelv");
  return 0;
}

}  // namespace msgsplit
