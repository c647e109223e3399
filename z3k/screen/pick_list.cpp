/*
 * Lets the user walk through directories in a window of columns and choose a file, with failures
 * of memory or the file system turned into a status. Pick splits the path into directory and mask,
 * settles the cases that need no list, saves the screen and runs a PickList. The list repeats
 * draw, key and action, and reads an opened directory through ListForPick, which also supplied the
 * first entries. Directory texts are empty or end with a separator or a drive's ":", so names and
 * masks are appended to them directly.
 */
#include "z3k/screen/pick_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/dir_search.h"
#include "platform/dos_path.h"
#include "platform/file_names.h"

namespace fs = std::filesystem;

namespace z3k::screen {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool HasWildcard(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// A strict order, as std::sort requires: ".." stands before other names and not before itself.
// Names that differ in case alone have equal folded forms, so the plain comparison gives them a
// fixed order.
bool NameOrder(const PickEntry& a, const PickEntry& b) {
  if (a.name == "..")
    return b.name != "..";
  if (b.name == "..")
    return false;
  std::string fa = platform::FoldedName(a.name), fb = platform::FoldedName(b.name);
  return fa != fb ? fa < fb : a.name < b.name;
}

int CheckDirectory(std::string_view dos_dir) {
  auto host = platform::HostPath(dos_dir.empty() ? std::string_view(".") : dos_dir);
  if (!host)
    return kPickPathNotFound;
  std::error_code ec;
  if (!fs::is_directory(*host, ec))
    return kPickPathNotFound;
  // A directory can exist and still refuse to be read. Opening it here tells the two apart, and
  // the error_code form reports the refusal without an exception.
  fs::directory_iterator probe(*host, ec);
  return ec ? kPickCriticalError : kPickDone;
}

// Names are added to a Linux path with "/" (such a path is taken literally) and to a DOS
// path with "\".
char SeparatorFor(std::string_view path) {
  return !path.empty() && path[0] == '/' ? '/' : '\\';
}

// The directory text after opening `name` in `dir`: a subdirectory is added with the
// separator; ".." takes the last name off again where there is one to take.
std::string OpenedDirectory(const std::string& dir, const std::string& name, char separator) {
  if (name != "..")
    return dir + name + separator;
  std::string inner = dir;
  if (!inner.empty() && IsSeparator(inner.back()))
    inner.pop_back();
  // For "C:\WORK\SUB\" `inner` is "C:\WORK\SUB", `cut` is 7 and `last` is "SUB", so the final
  // return gives the first 8 characters, "C:\WORK\".
  size_t cut = inner.find_last_of("\\/:");
  std::string last = cut == std::string::npos ? inner : inner.substr(cut + 1);
  // An empty text, a root or a path that already ends in ".." has no name to take off, so it grows
  // instead: "..\" becomes "..\..\".
  if (last.empty() || last == "..")
    return dir + ".." + separator;
  // Taking "." off would leave the same directory, so it is replaced: ".\" becomes "..\".
  if (last == ".")
    return dir.substr(0, cut == std::string::npos ? 0 : cut + 1) + ".." + separator;
  return dir.substr(0, cut == std::string::npos ? 0 : cut + 1);
}

// A name as it fits a column: cut with a "~" when it is longer, directories marked
// with a "\".
std::string ShownName(const PickEntry& entry, size_t width) {
  std::string name = entry.name;
  // The "\" of a directory needs a column of its own. At width 12 a 14-character directory name is
  // cut to 10 characters, followed by "~" and "\".
  size_t room = entry.is_directory ? width - 1 : width;
  if (name.size() > room)
    name = name.substr(0, room - 1) + "~";
  return entry.is_directory ? name + "\\" : name;
}

std::string ShownTitle(const std::string& title, int room) {
  std::string text = " " + title + " ";
  if (static_cast<int>(text.size()) <= room)
    return text;
  // The 5 are the leading blank, the three dots and the closing blank. With room for 20, a
  // 30-character title keeps its last 15, which hold the mask and the deepest directories.
  size_t keep = static_cast<size_t>(std::max(room - 5, 0));
  return " ..." + title.substr(title.size() - keep) + " ";
}

// The bar starts on the first file that matches the mask, so that Enter chooses it
// rather than opening ".." or a directory; on the first entry when there is no file.
int FirstFile(const std::vector<PickEntry>& entries) {
  auto file = std::find_if(entries.begin(), entries.end(),
                           [](const PickEntry& entry) { return !entry.is_directory; });
  // An empty list gives 0 as well, which is no valid index then, so Run and Move test for
  // emptiness before they use the bar.
  return file == entries.end() ? 0 : static_cast<int>(file - entries.begin());
}

// The entries fill the window row by row, so the row of entry n is n / columns and its column n %
// columns. The screen and the PickWindow are held by reference and must outlive the list.
class PickList {
 public:
  PickList(Screen& screen, const PickWindow& window, std::string dir, std::string mask,
           std::vector<PickEntry> entries)
      : screen_(screen),
        window_(window),
        frame_{window.top, window.left, window.bottom,
               window.left + window.columns * window.column_width + 1},
        dir_(std::move(dir)),
        mask_(std::move(mask)),
        entries_(std::move(entries)),
        selected_(FirstFile(entries_)) {}

  // Esc returns an empty path with kPickDone, so a caller tells it from a choice by the path and
  // not by the status. A `break` inside the switch leads to a fresh drawing and the next key.
  PickResult Run() {
    while (true) {
      Draw();
      Key key = screen_.ReadKey();
      switch (key.code) {
        case KeyCode::kEscape:
          return {"", kPickDone};
        case KeyCode::kEnter:
          if (entries_.empty())
            break;
          if (entries_[selected_].is_directory) {
            // A directory that cannot be listed ends the whole pick with its status; the list does
            // not go back to the old entries.
            if (int status = Open(entries_[selected_].name); status != kPickDone) {
              return {"", status};
            }
            break;
          }
          return Choose(entries_[selected_].name);
        default:
          Move(key.code);
          break;
      }
    }
  }

 private:
  // The two frame lines take a row each. The floor of 1 keeps a very low window from making a page
  // of no entries.
  int Rows() const { return std::max(frame_.Height() - 2, 1); }
  int Count() const { return static_cast<int>(entries_.size()); }

  // Keeps selected_ between 0 and the last entry. Left and Right step through the index and so
  // cross row ends, while Up and Down move by a whole row.
  void Move(KeyCode code) {
    if (entries_.empty())
      return;
    int columns = window_.columns;
    int page = Rows() * columns;
    int last = Count() - 1;
    switch (code) {
      case KeyCode::kLeft:
        selected_ = std::max(selected_ - 1, 0);
        break;
      case KeyCode::kRight:
        selected_ = std::min(selected_ + 1, last);
        break;
      case KeyCode::kUp:
        if (selected_ >= columns)
          selected_ -= columns;
        break;
      // With 5 columns and 13 entries, Down from 9 gives min(14, 12) = 12; from 11, already in the
      // last row, the bar stays.
      case KeyCode::kDown:
        // Into a shorter last row, the bar lands on its last name.
        if (selected_ / columns < last / columns)
          selected_ = std::min(selected_ + columns, last);
        break;
      case KeyCode::kHome:
        selected_ = 0;
        break;
      case KeyCode::kEnd:
        selected_ = last;
        break;
      case KeyCode::kPageUp:
        selected_ = std::max(selected_ - page, 0);
        break;
      case KeyCode::kPageDown:
        selected_ = std::min(selected_ + page, last);
        break;
      default:
        break;
    }
  }

  // The list changes after the new directory has been read successfully, so a failure leaves it
  // whole. `name` refers into entries_ when Run calls this and must not be used once entries_ is
  // replaced.
  int Open(const std::string& name) {
    std::string opened = OpenedDirectory(dir_, name, SeparatorFor(dir_));
    PickListing listing = ListForPick(opened, mask_);
    if (listing.status != kPickDone)
      return listing.status;
    dir_ = opened;
    entries_ = std::move(listing.entries);
    selected_ = FirstFile(entries_);
    first_row_ = 0;
    return kPickDone;
  }

  // The path is returned on failure too, since PickStatusMessage puts it in its text.
  PickResult Choose(const std::string& name) const {
    std::string path = dir_ + name;
    // The file may have gone since the list was read.
    return {path, platform::IsPlainFile(path) ? kPickDone : kPickNameNotFound};
  }

  void Draw() {
    // Scrolls just far enough to show the bar. With 11 rows and first_row_ 0, a bar in row 12
    // makes first_row_ 12 - 11 + 1 = 2.
    int row_of_bar = selected_ / window_.columns;
    if (row_of_bar < first_row_)
      first_row_ = row_of_bar;
    if (row_of_bar >= first_row_ + Rows())
      first_row_ = row_of_bar - Rows() + 1;

    Screen::Batch batch(screen_);
    screen_.DrawBox(frame_, window_.frame_attr, window_.entry_attr,
                    ShownTitle(dir_ + mask_, frame_.Width() - 2), FrameLines::kSingle);
    static constexpr std::string_view kHint = " Arrows move  Enter opens or chooses  Esc leaves ";
    if (static_cast<int>(kHint.size()) <= frame_.Width() - 2) {
      screen_.WriteAt(frame_.bottom,
                      frame_.left + (frame_.Width() - static_cast<int>(kHint.size())) / 2, kHint,
                      window_.frame_attr);
    }
    // Two columns go to the blanks around a name. The minimum of 2 keeps `room - 1` in ShownName
    // from wrapping below zero for a directory.
    size_t width = static_cast<size_t>(std::max(window_.column_width - 2, 2));
    for (int r = 0; r < Rows(); ++r) {
      for (int c = 0; c < window_.columns; ++c) {
        int index = (first_row_ + r) * window_.columns + c;
        // The entries have run out; the cells after them stay blank from DrawBox.
        if (index >= Count())
          return;
        std::string text = ShownName(entries_[index], width);
        text.resize(width, ' ');
        screen_.WriteAt(frame_.top + 1 + r, frame_.left + 1 + c * window_.column_width,
                        " " + text + " ",
                        index == selected_ ? window_.bar_attr : window_.entry_attr);
      }
    }
  }

  Screen& screen_;
  const PickWindow& window_;
  Rect frame_;
  std::string dir_;
  std::string mask_;
  // Must stay declared before selected_: members are initialised in this order, and selected_
  // starts from FirstFile(entries_).
  std::vector<PickEntry> entries_;
  int selected_ = 0;
  int first_row_ = 0;
};

// Puts back the screen under the list, and the window, attribute and cursor, however
// the list ends.
class ScreenKeeper {
 public:
  ScreenKeeper(Screen& screen, Rect rect)
      : screen_(screen), saved_(screen.SaveRect(rect)), state_(screen.SaveState()) {}
  ~ScreenKeeper() {
    Screen::Batch batch(screen_);
    screen_.RestoreRect(saved_);
    screen_.RestoreState(state_);
  }
  ScreenKeeper(const ScreenKeeper&) = delete;
  ScreenKeeper& operator=(const ScreenKeeper&) = delete;

 private:
  Screen& screen_;
  SavedRect saved_;
  Screen::State state_;
};

PickResult Pick(Screen& screen, std::string_view path_with_mask, const PickWindow& window) {
  std::string path(path_with_mask);
  // A ":" ends the directory as well, so "A:*.Z3K" splits into "A:" and "*.Z3K".
  size_t cut = path.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? "" : path.substr(0, cut + 1);
  std::string mask = cut == std::string::npos ? path : path.substr(cut + 1);

  // Checked before the name itself, so a file in a directory that does not exist is reported as a
  // missing path and not as a missing name.
  if (int status = CheckDirectory(dir); status != kPickDone)
    return {"", status};
  if (mask.empty()) {
    mask = "*.*";
  } else if (!HasWildcard(mask)) {
    if (platform::IsPlainFile(path))
      return {path, kPickDone};
    if (!platform::IsDirectory(path))
      return {path, kPickNameNotFound};
    // The last name turned out to be a directory, so it moves from the mask to the directory text:
    // "C:\WORK" is listed as "C:\WORK\" with "*.*".
    dir = path + SeparatorFor(path);
    mask = "*.*";
  }

  PickListing listing = ListForPick(dir, mask);
  if (listing.status != kPickDone)
    return {"", listing.status};
  // Subdirectories alone are no match: with no file to offer the list is not shown.
  bool any_file = std::any_of(listing.entries.begin(), listing.entries.end(),
                              [](const PickEntry& e) { return !e.is_directory; });
  // PickList::Open makes no such test: a directory entered from the list is shown without files
  // too, so the user can go on from there.
  if (!any_file)
    return {"", kPickNoMatch};

  // Must match frame_ in PickList, or part of what the list covers would not be put back.
  Rect frame{window.top, window.left, window.bottom,
             window.left + window.columns * window.column_width + 1};
  // Made before the cursor is hidden, so that the saved state holds the earlier cursor shape.
  ScreenKeeper keeper(screen, frame);
  screen.SetCursorShape(CursorShape::kHidden);
  return PickList(screen, window, dir, mask, std::move(listing.entries)).Run();
}

}  // namespace

// Searches twice because the mask applies to files alone: subdirectories are found with "*.*", so
// "*.Z3K" does not hide them. The two groups are sorted apart and then joined, which keeps
// directories in front.
PickListing ListForPick(std::string_view dos_dir, std::string_view mask) {
  PickListing listing;
  listing.status = CheckDirectory(dos_dir);
  if (listing.status != kPickDone)
    return listing;
  std::string dir(dos_dir);
  std::vector<PickEntry> directories, files;
  for (const platform::DirEntry& entry :
       platform::FindEntries(dir + "*.*", platform::kAttrDirectory)) {
    if ((entry.attributes & platform::kAttrDirectory) && entry.name != ".") {
      directories.push_back({entry.name, true});
    }
  }
  for (const platform::DirEntry& entry : platform::FindEntries(dir + std::string(mask), 0)) {
    if (!(entry.attributes & platform::kAttrDirectory))
      files.push_back({entry.name, false});
  }
  std::sort(directories.begin(), directories.end(), NameOrder);
  std::sort(files.begin(), files.end(), NameOrder);
  listing.entries = std::move(directories);
  listing.entries.insert(listing.entries.end(), files.begin(), files.end());
  return listing;
}

// By the time a handler runs, unwinding has destroyed the ScreenKeeper, so the screen is already
// restored. KeysEnded matches neither handler and passes on to the caller.
PickResult PickFile(Screen& screen, std::string_view path_with_mask, const PickWindow& window) {
  try {
    return Pick(screen, path_with_mask, window);
  } catch (const std::bad_alloc&) {
    return {"", kPickNoMemory};
  } catch (const fs::filesystem_error&) {
    return {"", kPickCriticalError};
  }
}

std::string PickStatusMessage(const PickResult& result) {
  switch (result.status) {
    case kPickDone:
      return "";
    case kPickPathNotFound:
      return "Path Not Found.";
    case kPickNoMatch:
      return "No Matching Files.";
    case kPickNameNotFound:
      return result.path + " does not exist.";
    case kPickNoMemory:
      return "Insufficient memory for Directory Function.";
    // Covers kPickCriticalError and any number outside PickStatus, since the status is a plain
    // int.
    default:
      return "DOS Critical Error.";
  }
}

}  // namespace z3k::screen
