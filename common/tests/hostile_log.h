// Logs for the tests that hold the count in parts against the count one line at a time:
// a log of ordinary lines with damaged and hostile ones mixed in, and the ways of cutting
// it into parts and blocks that put the cuts on every kind of line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/log_parts.h"

namespace hostile_log {

// A log text of `lines` lines of the six events and of every message kind, with, now and
// then, a line of more than 255 characters (one long enough to fill several blocks), a
// lone LF or a lone CR, an empty line, a stamp of wrong fields, a keyword before column
// 26, a refused marker, a call sign of blanks and the stamp text far to the right.
inline std::string MixedLog(int lines, std::uint32_t seed) {
  static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Xyz"};
  static const char* const kMonths[] = {"Jan", "Feb", "Jun", "Dec", "Mar", "May", "jun"};
  static const char* const kEvents[] = {
      "MSGFWD QX9AB 4711 T 800 12345@NTSCA Radiogram",
      "MSGFWD QX9AB 4712 B$ 800 ALL@USA MSGFWD queue report",
      "MSGFWD QK2FW 4713 P 800 QX1AA@QK2FW Re: MSGFWD",
      "MSGFWD QK2FW 4714 PN 800 QX1AA@QK2FW (REJ) Test",
      "MSGFWD QX4NT 4715 A 800 SYSOP@QKNET",
      "MSGFWD",
      "MSGIN QX9AB 4716 B$ 900 DX@WW DX news",
      "MSGREAD QX1AA 4716 B$ 900 DX@WW DX news",
      "MSGKILL QX1AA 4716 T 900 DX@WW DX news",
      "BBS QX9AB",
      "BBS QX2BB-3",
      "BBS QK1ABC-5",
      "BBS       ",
      "BBS -1",
      "BYE QX9AB",
      "HCLEAN STARTED",
  };
  std::uint32_t state = seed * 2654435761u + 1;
  auto next = [&](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  std::string log;
  for (int i = 0; i < lines; ++i) {
    std::string line = std::string(kWeekdays[next(8)]) + " " + kMonths[next(7)] + " ";
    const int day = static_cast<int>(next(34));
    line += day < 10 ? (next(2) ? " " : "0") + std::to_string(day) : std::to_string(day);
    const int hour = static_cast<int>(next(26));
    line += std::string(" ") + (hour < 10 ? "0" : "") + std::to_string(hour) + ":" +
            std::to_string(10 + next(50)) + ":00 1991 " + kEvents[next(16)];
    switch (next(40)) {
      case 0:
        line += " " + std::string(300 + next(200), 'x');
        break;
      case 1:
        line = "MSGFWD BBS " + line;
        break;
      case 2:
        line.clear();
        break;
      case 3:
        line = line.substr(0, next(30));
        break;
      case 4:
        line +=
            std::string(250 - std::min<size_t>(line.size(), 240), ' ') + "Mon Jun 12 10:20:00 1991";
        break;
      case 5:
        line += std::string(5000, '\r');
        break;
      default:
        break;
    }
    const std::uint32_t end = next(30);
    log += line + (end == 0 ? "\n" : end == 1 ? "\r" : end == 2 ? "\r\r\n" : "\r\n");
  }
  return log;
}

// Cuts of one log: into a single part and into several, in blocks from one byte (every
// line straddles blocks) to ordinary ones.
inline std::vector<common::ScanPlan> Plans() {
  return {{1, 1 << 17}, {3, 23}, {4, 37}, {7, 300}, {5, 4096}, {16, 64}};
}

}  // namespace hostile_log
