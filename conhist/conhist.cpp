#include "conhist/conhist.h"

#include <cerrno>
#include <filesystem>
#include <string_view>

#include "common/invocation.h"
#include "common/log_line.h"
#include "common/output_guard.h"
#include "conhist/connects.h"
#include "conhist/history.h"
#include "conhist/purge.h"
#include "conhist/reports.h"
#include "platform/console.h"
#include "platform/replacement_file.h"
#include "platform/run_time_error.h"
#include "platform/station_lock.h"
#include "platform/text_reader.h"

namespace conhist {
namespace {

constexpr std::string_view kPurge = "Purge";
constexpr std::string_view kDefaultLog = "msys.log";

struct CommandLine {
  std::string output_file;
  std::string log_file;
  bool purge = false;
  PurgeWord purge_word = PurgeWord::kNone;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine command;
  command.output_file = args[0];
  command.purge = args.size() > 1 && args[1] == kPurge;
  command.log_file = args.size() > 1 && !command.purge ? args[1] : std::string(kDefaultLog);
  if (command.purge && args.size() > 2)
    command.purge_word = ParsePurgeWord(args[2]);
  return command;
}

int ReportMissingParameter() {
  return common::ReportMissingOutputFile();
}

int ReportMissingLog() {
  platform::ErrorConsole().Line("You must have MSYS.LOG in the directory or you must give a ");
  platform::ErrorConsole().Line("filespec of some other msys log file as the second command");
  platform::ErrorConsole().Line("line parameter.");
  return kUsageExit;
}

// Creating the report over the log or the history would empty a file that the run is
// about to read, so that mix-up of parameters is refused before anything is created.
bool OutputWouldOverwriteInput(const CommandLine& command) {
  return common::WouldWriteOver(command.output_file, command.log_file) ||
         common::WouldWriteOver(command.output_file, kHistoryFile);
}

int ReportOutputOverInput() {
  platform::ErrorConsole().Line(std::string("The output file must not be the log file or ") +
                                kHistoryFile + ".");
  return kUsageExit;
}

// Opens the history and reads its first two lines. A history that does not exist is
// created empty and taken as new; one that exists but cannot be opened ends the run,
// since creating it anew would lose it.
HistoryHeader OpenHistory(platform::TextReader& history_in) {
  bool created = false;
  history_in = platform::TextReader::OpenOrCreate(kHistoryFile, {}, &created);
  if (!created)
    return ReadHistoryHeader(history_in);
  history_in.Close();
  return HistoryHeader{std::string(common::kNoStamp), 1};
}

void PrintTurnedAway(const TurnedAway& turned_away) {
  for (const std::string& line : TurnedAwayLines(turned_away)) platform::Console().Line(line);
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  if (args.empty())
    return ReportMissingParameter();
  const CommandLine command = ParseCommandLine(args);

  platform::TextReader log;
  if (!log.Open(command.log_file))
    return ReportMissingLog();
  if (OutputWouldOverwriteInput(command))
    return ReportOutputOverInput();

  // One run at a time reads and replaces the history (a purge included), and writes its
  // report, in each of their directories; the log is the BBS's and takes no lock.
  const std::vector<platform::StationLock> locks =
      platform::TakeStationLocks({std::string(kHistoryFile), command.output_file});
  platform::TextReader history_in;
  const HistoryHeader header = OpenHistory(history_in);
  // The report is built beside its file and put in its place only after the history: a
  // run that fails on the way leaves both as the last run left them.
  platform::ReplacementFile report(command.output_file);

  ConnectHistory history;
  if (history_in.IsOpen()) {
    history = ReadHistoryBody(history_in, header);
    history_in.Close();
  }
  if (command.purge)
    Purge(command.purge_word, history);

  PrintTurnedAway(CountNewConnects(log, history));
  WriteReports(report.writer(), history);
  platform::ReplacementFile history_file(kHistoryFile);
  WriteHistory(history_file.writer(), history);
  platform::ReplacementFile::CommitInOrder(history_file, report);
  log.Close();
  return 0;
}

}  // namespace conhist
