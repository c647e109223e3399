// kwb's console dialogue: typed answers, menu numbers, the page pause, and the lines in
// high intensity. Every read ends the run (by throwing InputEnded) when standard input
// has ended, so that no question can loop on an input that will never come.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kwb {

// Thrown when standard input ends while a question is open.
struct InputEnded {};

// The two flags that a page pause sets and the searches act on.
struct RunFlags {
  bool non_stop = false;
  bool quit_requested = false;
};

// Wide enough for any Linux path: the DOS widths of 60 characters must not cut a longer
// name so that another file is opened.
constexpr size_t kPathInputWidth = 4097;
// Longer than any path that can be opened.
constexpr size_t kLongestPath = 4096;

// One typed line, cut to `width` characters.
std::string ReadAnswer(size_t width);

// The first character of a typed line (the rest of the line is skipped), or 0 for an
// empty line.
char ReadAnswerChar();

// The whole number that begins a menu answer (blanks before it allowed), or nothing when
// the answer is not a whole number that fits 16 bits.
std::optional<int> ParseMenuNumber(std::string_view answer);

// Reads a menu answer: empty and blank lines before it are passed over, the rest of the
// line after the number is skipped. Nothing when the answer is not a whole number.
std::optional<int> ReadMenuNumber();

// Writes " Press Space to continue..." without ending the line, goes back to normal
// intensity and waits for one key: C sets `non_stop`, Q sets `quit_requested`, every
// other key only ends the wait.
void PagePause(RunFlags& flags);

// A line in high intensity; the console is back in normal intensity afterwards.
void HighLine(std::string_view text);
// Text in high intensity without a line end, then normal intensity again.
void HighText(std::string_view text);

}  // namespace kwb
