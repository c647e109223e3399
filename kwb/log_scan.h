// The walk over the log that every function of kwb shares: from the first line to the
// last, each line once, cut to 255 characters.
#pragma once

#include <string>

#include "platform/text_file.h"

namespace kwb {

// Whether a last line without its line end is handed out. The grids leave it out: the
// BBS is still writing it, and a count taken now would differ from the next one.
enum class UnfinishedLine { kHandedOut, kLeftOut };

class LogScan {
 public:
  // Starts again at the log's first line.
  explicit LogScan(platform::TextReader& log,
                   UnfinishedLine unfinished = UnfinishedLine::kHandedOut);

  // The next line; false at the end of the log.
  bool Next(std::string& line);

 private:
  platform::TextReader& log_;
  UnfinishedLine unfinished_;
};

}  // namespace kwb
