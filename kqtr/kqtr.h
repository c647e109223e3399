// kqtr: counts the messages forwarded to other stations by day of the month and hour,
// for NTS traffic, bulletins and private mail, adding each run's new log lines to the
// history "kqtrhist.qvx" and printing the three tables into the file that the command
// line names.
#pragma once

#include <string>
#include <vector>

#include "common/log_parts.h"
#include "kqtr/forwarding_history.h"
#include "platform/log_blocks.h"
#include "platform/text_file.h"

namespace kqtr {

constexpr std::string_view kLogName = "msys.log";

// Counts the forwarding lines of the log after those that the history's stamp marks as
// counted, and moves the stamp to the last forwarding line seen. Lines whose day or hour
// has no cell in the grids (a damaged log) move the stamp but are counted nowhere. This
// reads one line after another; it serves a log that cannot be read in parts.
void CountForwardingLines(platform::TextReader& log, ForwardingHistory& history);

// The same count, with the log cut into parts that several threads count at once.
void CountForwardingLinesInParts(const platform::BlockFile& log, ForwardingHistory& history,
                                 common::PartPlan plan = {});

// The three tables, each followed by a form-feed line.
void WriteReport(platform::FileWriter& out, const ForwardingHistory& history);

// The whole run; returns the exit code.
int Run(const std::vector<std::string>& args);

}  // namespace kqtr
