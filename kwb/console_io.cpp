/*
 * Turns the platform's line and key reads into answers. A read that brings nothing back throws
 * InputEnded, so callers only handle real input. ReadMenuNumber builds on ReadAnswer and
 * ParseMenuNumber, while PagePause takes a single key and leaves its outcome in the caller's
 * RunFlags. The high-intensity writers go back to normal intensity themselves.
 */
#include "kwb/console_io.h"

#include <limits>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace kwb {
namespace {

// A menu answer is a short line; whatever stands beyond this is skipped with the rest of
// the line.
constexpr size_t kMenuAnswerWidth = 255;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

std::string ReadAnswer(size_t width) {
  std::optional<std::string> line = platform::ReadTypedLine(width);
  if (!line)
    throw InputEnded{};
  return *line;
}

char ReadAnswerChar() {
  std::string line = ReadAnswer(1);
  return line.empty() ? '\0' : line[0];
}

// The first word must be a number as a whole: "  7 x" gives 7, but "7x" and a lone "-" give
// nothing.
std::optional<int> ParseMenuNumber(std::string_view answer) {
  size_t i = 0;
  while (i < answer.size() && IsBlank(answer[i])) ++i;
  size_t end = i;
  while (end < answer.size() && !IsBlank(answer[end])) ++end;
  std::string_view word = answer.substr(i, end - i);
  bool negative = false;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  if (word.empty())
    return std::nullopt;
  long value = 0;
  for (char c : word) {
    if (c < '0' || c > '9')
      return std::nullopt;
    value = value * 10 + (c - '0');
    // Checking after each digit keeps a long run of digits from overflowing `value`. The limit is
    // 32768, one past the largest short, so that -32768 still passes; a positive 32768 is refused
    // further down.
    if (value > std::numeric_limits<short>::max() + 1L)
      return std::nullopt;
  }
  if (negative)
    value = -value;
  if (value > std::numeric_limits<short>::max())
    return std::nullopt;
  return static_cast<int>(value);
}

std::optional<int> ReadMenuNumber() {
  while (true) {
    std::string line = ReadAnswer(kMenuAnswerWidth);
    if (line.find_first_not_of(" \t") == std::string::npos)
      continue;
    return ParseMenuNumber(line);
  }
}

void PagePause(RunFlags& flags) {
  auto& console = platform::Console();
  console.Write(" Press Space to continue...");
  console.NormalIntensity();
  std::optional<unsigned char> key = platform::ReadKey();
  if (!key)
    throw InputEnded{};
  switch (*key) {
    case 'c':
    case 'C':
      flags.non_stop = true;
      break;
    case 'q':
    case 'Q':
      flags.quit_requested = true;
      break;
    default:
      break;
  }
}

void HighLine(std::string_view text) {
  HighText(text);
  platform::Console().Line();
}

void HighText(std::string_view text) {
  auto& console = platform::Console();
  console.HighIntensity();
  console.Write(text);
  console.NormalIntensity();
}

}  // namespace kwb
