// The walk over the log that every function of kwb shares: from the first line to the
// last, each line once, cut to 255 characters.
#pragma once

#include <string>

#include "platform/text_file.h"

namespace kwb {

class LogScan {
 public:
  // Starts again at the log's first line.
  explicit LogScan(platform::TextReader& log);

  // The next line; false at the end of the log.
  bool Next(std::string& line);

 private:
  platform::TextReader& log_;
};

}  // namespace kwb
