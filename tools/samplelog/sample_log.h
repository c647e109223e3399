// A made-up but realistic BBS activity log, the same bytes for the same seed and
// options: connects and disconnects, messages coming in, forwarded, read and killed, of
// every kind, refused ones, the nightly house-cleaning kills, NTS traffic originated and
// delivered by the station itself, a few lines that are no event, and now and then a
// damaged line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_writer.h"

namespace samplelog {

// A station with users and a few neighbours, or a hub that mostly passes mail on between
// its neighbours: a quarter of its lines are forwardings, many of them of messages whose
// title names the forwarding too.
enum class Profile { kStation, kHub };

struct Options {
  std::uint64_t seed = 1;
  int start_year = 1991;  // the first day of the log
  int start_month = 6;
  int start_day = 1;
  int start_hour = 0;       // the first line is not earlier than this hour of that day
  std::int64_t days = 7;    // days of activity; 0: no limit of days
  std::int64_t lines = 0;   // stop after this many lines; 0: no limit
  std::int64_t bytes = 0;   // stop once this many bytes are written; 0: no limit
  int lines_per_day = 400;  // on average
  std::string own_call = "QK0QVX";
  bool damaged = true;  // now and then a damaged line
  Profile profile = Profile::kStation;
};

// The options of a command line; `error` names what was wrong, `help` asks for the
// usage text.
struct CommandLine {
  Options options;
  std::string output = "msys.log";  // "-" for standard output
  bool help = false;
  std::string error;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

// Writes the log's lines, each ending in CR LF; returns the number of lines.
std::int64_t WriteSampleLog(const Options& options, platform::FileWriter& out);

}  // namespace samplelog
