/*
 * Rewinds the shared reader, then reads forward; an unfinished last line fills `line` even when
 * Next answers false.
 */
#include "kwb/log_scan.h"

#include "common/log_line.h"

namespace kwb {

LogScan::LogScan(platform::TextReader& log, UnfinishedLine unfinished)
    : log_(log), unfinished_(unfinished) {
  log_.Rewind();
}

bool LogScan::Next(std::string& line) {
  if (log_.AtEnd())
    return false;
  log_.ReadLine(line, common::kLogLineWidth);
  return log_.LastLineEnded() || unfinished_ == UnfinishedLine::kHandedOut;
}

}  // namespace kwb
