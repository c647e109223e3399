// kqtr: counts the messages forwarded to other stations by day of the month and hour,
// for NTS traffic, bulletins and private mail, adding each run's new log lines to the
// history "kqtrhist.qvx" and printing the three tables into the file that the command
// line names.
#pragma once

#include <string>
#include <vector>

#include "kqtr/forwarding_history.h"
#include "platform/text_file.h"

namespace kqtr {

constexpr std::string_view kLogName = "msys.log";

// Counts the forwarding lines of the log after those that the history's stamp marks as
// counted, and moves the stamp to the last forwarding line seen. Lines whose day or hour
// has no cell in the grids (a damaged log) move the stamp but are counted nowhere.
void CountForwardingLines(platform::TextReader& log, ForwardingHistory& history);

// The three tables, each followed by a form-feed line.
void WriteReport(platform::FileWriter& out, const ForwardingHistory& history);

// The whole run; returns the exit code.
int Run(const std::vector<std::string>& args);

}  // namespace kqtr
