// The directory pick list: the subdirectories and the files that match a mask, in a
// window of columns, moved through with the arrow keys. The bar starts on the first file
// (".." and the directories stand before it). Enter on a directory opens it, Enter on a
// file chooses it, Esc leaves without a choice.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "z3k/screen/screen.h"

namespace z3k::screen {

// The status of a pick. The menu shows a message for each but the first.
enum PickStatus : int {
  kPickDone = 0,           // a file was chosen, or the list was left without a choice
  kPickPathNotFound = 1,   // the directory of the mask does not exist
  kPickNoMatch = 2,        // no file in the directory matches the mask
  kPickNameNotFound = 3,   // the name to return does not exist
  kPickNoMemory = 4,       // the list did not fit in memory
  kPickCriticalError = 5,  // the directory exists but cannot be read
};

struct PickResult {
  // The chosen file as a path that begins with the directory given with the mask and
  // goes on with the subdirectories opened on the way ("C:\WORK\SUB\A.Z3K"; a Linux
  // path goes on with "/"); empty when the list was left without a choice. For
  // kPickNameNotFound, the name that does not exist.
  std::string path;
  int status = kPickDone;
};

struct PickEntry {
  std::string name;
  bool is_directory = false;
  bool operator==(const PickEntry&) const = default;
};

// Where the list appears and in which colours. The frame takes the rows from `top` to
// `bottom` and the columns from `left`, `columns` names wide.
struct PickWindow {
  int top = 1;
  int bottom = 13;
  int left = 3;
  int columns = 5;
  int column_width = 14;  // a 12-character name and a blank on each side
  std::uint8_t frame_attr = Attr(kWhite, kCyan);
  std::uint8_t entry_attr = Attr(kBlack, kCyan);
  std::uint8_t bar_attr = Attr(kYellow, kBlue);
};

struct PickListing {
  int status = kPickDone;  // kPickDone, kPickPathNotFound or kPickCriticalError
  std::vector<PickEntry> entries;
};

// What the list offers in `dos_dir` (empty for the current directory, otherwise ending
// with "\", "/" or a drive's ":"): ".." where there is a parent, the subdirectories,
// then the files that match `mask`; directories and files each in name order without
// regard to case. Hidden (dot) names are left out.
PickListing ListForPick(std::string_view dos_dir, std::string_view mask);

// Shows the list for a path with a file mask ("C:\WORK\*.Z3K", "/srv/in/*.z3k",
// "*.001") and lets the user choose. A path without wildcards is not listed: an
// existing file is returned as it is, a directory is listed with "*.*". The screen under
// the list, the window, the attribute and the cursor are put back before it returns.
// Throws KeysEnded when the keys run out.
PickResult PickFile(Screen& screen, std::string_view path_with_mask, const PickWindow& window = {});

// The message that the menu shows for a status other than kPickDone ("Path Not Found.",
// "No Matching Files.", the name followed by " does not exist.", ...).
std::string PickStatusMessage(const PickResult& result);

}  // namespace z3k::screen
