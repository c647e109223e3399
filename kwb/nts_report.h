// The NTS report: the traffic messages that this BBS originated, delivered, sent on and
// received, told apart by the BBS's own call sign.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kwb/console_io.h"
#include "kwb/log_scan.h"
#include "kwb/selection.h"
#include "platform/text_reader.h"

namespace kwb {

constexpr size_t kOwnCallWidth = 9;

struct NtsCounts {
  std::int64_t originated = 0;
  std::int64_t delivered = 0;
  std::int64_t sent = 0;
  std::int64_t received = 0;
};

// Adds one NTS line of the log to the counts. `own_call` is in capitals.
void CountNtsLine(NtsCounts& counts, std::string_view line, std::string_view own_call);

// The counts over the traffic lines of the log within the date range; the kind switches
// play no part.
NtsCounts CountNts(platform::TextReader& log, const Selection& selection, std::string_view own_call,
                   const common::ScanPlan& plan = kLogAsItStands);

// Asks for the own call sign, counts, shows the report and pauses.
void NtsReport(platform::TextReader& log, const Selection& selection, RunFlags& flags);

}  // namespace kwb
