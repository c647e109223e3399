/*
 * Walks a borrowed reader, which must outlive the scan, rewinding it once and then reading to its
 * end.
 */
#include "logan/log_scan.h"

#include "common/log_line.h"

namespace kwb {

LogScan::LogScan(platform::TextReader& log) : log_(log) {
  log_.Rewind();
}

bool LogScan::Next(std::string& line) {
  if (log_.AtEnd())
    return false;
  log_.ReadLine(line, common::kLogLineWidth);
  return true;
}

}  // namespace kwb
