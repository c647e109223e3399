#include "msgsplit/msgsplit.h"

#include "platform/console.h"
#include "platform/station_lock.h"
#include "platform/text_file.h"

namespace msgsplit {
namespace {

// Opens a running list; a list that does not exist yet is created holding one empty line.
platform::TextReader OpenRunningList(std::string_view name) {
  platform::TextReader list;
  if (list.Open(name)) return list;
  platform::FileWriter fresh = platform::FileWriter::CreateOrThrow(name);
  fresh.WriteLine();
  fresh.Close();
  return platform::TextReader::OpenOrThrow(name);
}

// Copies every line, the last one included: an empty file gives one empty line.
void CopyLines(platform::TextReader& from, platform::FileWriter& to) {
  std::string line;
  do {
    from.ReadLine(line);
    to.WriteLine(line);
  } while (!from.AtEnd());
}

void SortLines(platform::TextReader& messages, platform::FileWriter& bulletins,
               platform::FileWriter& others) {
  std::string line;
  do {
    messages.ReadLine(line);
    (IsBulletinLine(line) ? bulletins : others).WriteLine(line);
  } while (!messages.AtEnd());
}

void SyncAndClose(platform::FileWriter& file) {
  file.Sync();
  file.Close();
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
  platform::TextReader messages = platform::TextReader::OpenOrThrow(kMessageList);
  platform::TextReader bull = OpenRunningList(kBullList);
  platform::TextReader sp = OpenRunningList(kSpList);
  platform::FileWriter new_bull = platform::FileWriter::CreateOrThrow(kNewBullList);
  platform::FileWriter new_sp = platform::FileWriter::CreateOrThrow(kNewSpList);

  out.Line("Initializing bull file.");
  CopyLines(bull, new_bull);
  out.Line("Initializing sp file.");
  CopyLines(sp, new_sp);
  out.Line("Reading in msglist.dat file");
  SortLines(messages, new_bull, new_sp);

  out.Line("Closing files.......");
  messages.Close();
  bull.Close();
  sp.Close();
  SyncAndClose(new_bull);
  SyncAndClose(new_sp);
  // The new lists replace the old ones each in one step, and the message list goes only
  // after both: a run that stops anywhere here loses no line (at worst the next run
  // sorts msglist.dat a second time).
  platform::MoveOver(kNewBullList, kBullList);
  platform::MoveOver(kNewSpList, kSpList);
  platform::EraseFile(kMessageList);

  out.Line("Thank you for using the QVX utilities!  73 de Kelv");
  return 0;
}

}  // namespace msgsplit
