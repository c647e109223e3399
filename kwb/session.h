// The state of one run of kwb: the open log, the selection, the page flags and the
// search submenu's settings, all living until the program ends.
#pragma once

#include <string>

#include "kwb/console_io.h"
#include "kwb/selection.h"
#include "platform/file_writer.h"
#include "platform/station_lock.h"
#include "platform/text_reader.h"

namespace kwb {

struct SaveFile {
  std::string name;  // empty while none is open; the menu's status comes from it
  bool open = false;
  platform::FileWriter writer;
  platform::FileClaim claim;  // held while the file is open: one session saves into it
};

struct Session {
  std::string log_path;
  platform::TextReader log;
  Selection selection;
  RunFlags flags;
  bool abbreviate = false;
  SaveFile save;
};

}  // namespace kwb
