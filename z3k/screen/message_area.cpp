#include "z3k/screen/message_area.h"

#include <algorithm>

namespace z3k::screen {
namespace {

struct Span {
  size_t start = 0;
  size_t length = 0;
};

// The path that a message names: the text between its first pair of double quotes, or
// else its longest blank-free word with a directory separator. Empty when there is none.
Span PathInMessage(std::string_view text) {
  size_t open = text.find('"');
  if (open != std::string_view::npos) {
    size_t close = text.find('"', open + 1);
    if (close != std::string_view::npos)
      return {open + 1, close - open - 1};
  }
  Span longest;
  for (size_t start = 0; start < text.size();) {
    size_t end = std::min(text.find(' ', start), text.size());
    std::string_view word = text.substr(start, end - start);
    if (word.find_first_of("\\/") != std::string_view::npos && word.size() > longest.length)
      longest = {start, word.size()};
    start = end + 1;
  }
  return longest;
}

// The end of `path` behind "...", in at most `room` characters: from a separator where
// one leaves enough room, so that whole names remain.
std::string PathEnd(std::string_view path, size_t room) {
  constexpr std::string_view kEllipsis = "...";
  if (room <= kEllipsis.size())
    return std::string(kEllipsis.substr(0, room));
  const size_t keep = room - kEllipsis.size();
  std::string_view tail = path.substr(path.size() - keep);
  // A separator at the very end (a directory's) would leave no name at all.
  size_t separator = tail.substr(0, tail.size() - 1).find_first_of("\\/");
  if (separator != std::string_view::npos)
    tail.remove_prefix(separator);
  return std::string(kEllipsis) + std::string(tail);
}

}  // namespace

std::string FittedMessage(std::string_view text, size_t width) {
  if (text.size() <= width)
    return std::string(text);
  const size_t excess = text.size() - width;
  Span path = PathInMessage(text);
  // A path shorter than "..." and a name gains nothing by being shortened.
  if (path.length < excess + 4)
    return std::string(text.substr(0, width));
  return std::string(text.substr(0, path.start)) +
         PathEnd(text.substr(path.start, path.length), path.length - excess) +
         std::string(text.substr(path.start + path.length));
}

void ShowErrorBox(Screen& screen, std::string_view message) {
  constexpr std::uint8_t kSteady = Attr(kLightRed);
  const std::string text = FittedMessage(message, kErrorTextWidth);
  {
    Screen::Batch batch(screen);
    screen.DrawBox(kMessageArea, Attr(kRed), Attr(kLightGrey));
    screen.WriteAt(22, 3, text, kSteady | kBlink);
  }
  screen.Delay(3000);
  {
    Screen::Batch batch(screen);
    screen.WriteAt(22, 3, text, kSteady);
    screen.WriteAt(23, 52, " Press any key to continue ", Attr(kWhite));
  }
  screen.DiscardTypeAhead();
  screen.ReadKey();
  screen.ClearRect(kMessageArea, Attr(kLightGrey));
}

void ProgressBox::Open(Screen& screen, bool clear_inside) {
  Screen::Batch batch(screen);
  if (clear_inside) {
    screen.ClearRect({22, 2, 22, 79}, Attr(kLightGrey));
  }
  screen.DrawFrame(kMessageArea, Attr(kWhite));
  constexpr std::uint8_t kScale = Attr(kWhite);
  screen.WriteAt(21, 3, " 0% ", kScale);
  screen.WriteAt(21, 19, " 25% ", kScale);
  screen.WriteAt(21, 37, " 50% ", kScale);
  screen.WriteAt(21, 55, " 75% ", kScale);
  screen.WriteAt(21, 73, " 100% ", kScale);
  mark_row_ = 1;
  mark_column_ = 1;
  screen.SetWindow(kMarkWindow);
}

void ProgressBox::Tick(Screen& screen) {
  Screen::Batch batch(screen);
  screen.SetWindow(kMarkWindow);
  screen.MoveTo(mark_row_, mark_column_);
  screen.SetAttribute(Attr(kYellow));
  screen.Write("\xB0");
  mark_row_ = screen.CursorRow();
  mark_column_ = screen.CursorColumn();
}

bool ReadYesNo(Screen& screen) {
  while (true) {
    Key key = screen.ReadKey();
    if (key.IsLetter('Y'))
      return true;
    if (key.IsLetter('N'))
      return false;
  }
}

}  // namespace z3k::screen
