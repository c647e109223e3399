// The lines of the BBS log from its end backwards, read in blocks from the end, so that a
// check of the newest lines costs the same for a log of any length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log_blocks.h"

namespace check {

// The log shrank while it was read (it was cut or written anew in place): what was read
// of it may belong to two logs.
struct LogChanged {};

class LogTail {
 public:
  static constexpr size_t kBlockSize = size_t{1} << 16;

  // Opens the log; false when it cannot be opened or is no plain file. What the BBS
  // appends after this is left for the next run.
  bool Open(std::string_view dos_path);

  // The line before the one handed out last (the last complete line at first), cut to 255
  // characters: CR LF or a lone LF ends a line, a Ctrl-Z ends the text of its line. The
  // log's last line counts only with its line end, or when a Ctrl-Z (the DOS end mark)
  // ends it: without either, the BBS is still writing it. False at the log's start.
  // Throws LogChanged when the log has shrunk since it was opened.
  bool Previous(std::string& line);

 private:
  // Makes the byte at `offset` part of the block held in memory.
  void Load(std::uint64_t offset);

  platform::BlockFile file_;
  std::vector<char> block_;
  std::uint64_t block_start_ = 0;  // the file offset of block_[0]
  std::uint64_t line_end_ = 0;     // where the next line to hand out ends (its LF, or the end)
  bool at_last_line_ = true;       // the next line is the one after the last line end
  bool done_ = false;
};

}  // namespace check
