// kqtr: counts the messages forwarded to other stations by day of the month and hour,
// for NTS traffic, bulletins and private mail, adding each run's new log lines to the
// history "kqtrhist.qvx" and printing the three tables into the file that the command
// line names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/forwarding_history.h"
#include "common/log_parts.h"
#include "platform/file_writer.h"
#include "platform/replacement_file.h"
#include "platform/text_reader.h"

namespace kqtr {

constexpr std::string_view kLogName = "msys.log";
constexpr std::string_view kHistoryName = common::kForwardingHistoryFile;

using common::ForwardingHistory;

// Opens the history for reading and takes its stamp (the first line, cut to 24
// characters). A history that does not exist is created at once, empty, and has the
// stamp "0". One that exists but cannot be read ends the run with the run-time error
// report rather than being created anew over the old counts.
platform::TextReader OpenHistory(ForwardingHistory& history);

// Writes the three tables into `report` and the history whole into a temporary, then puts
// both in place, the history first (ReplacementFile::CommitInOrder): a failure on the way
// leaves the old history, and one that cannot write the report replaces neither.
void WriteHistoryAndReport(const ForwardingHistory& history, platform::ReplacementFile& report);

// Counts the forwarding lines of the open log after those that the history's stamp marks
// as counted, and moves the stamp to the last forwarding line seen. Lines whose day or
// hour has no cell in the grids (a damaged log) move the stamp but are counted nowhere.
void CountForwardingLines(platform::TextReader& log, ForwardingHistory& history,
                          const common::ScanPlan& plan = {});

// The three tables, each followed by a form-feed line.
void WriteReport(platform::FileWriter& out, const ForwardingHistory& history);

// The whole run; returns the exit code.
int Run(const std::vector<std::string>& args);

}  // namespace kqtr
