#include "common/message_header.h"

#include <algorithm>

namespace common {
namespace {

constexpr size_t kTypeWidth = 2;
constexpr size_t kFieldWidth = 6;
constexpr size_t kTitleWidth = 43;

// A cursor over the header line. Every move stops at the end of the line, so a short or
// empty line gives short or empty fields and never fails.
class HeaderCursor {
 public:
  explicit HeaderCursor(std::string_view line) : line_(line) {}

  void PassBlanks() {
    while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
  }
  void PassWord() {
    while (pos_ < line_.size() && line_[pos_] != ' ') ++pos_;
  }
  void PassWordAndBlanks() {
    PassBlanks();
    PassWord();
    PassBlanks();
  }
  // The next `width` columns, cut at the end of the line; the cursor moves past them.
  std::string_view Take(size_t width) {
    std::string_view field = line_.substr(pos_, width);
    pos_ = std::min(line_.size(), pos_ + width);
    return field;
  }
  std::string_view Rest() const { return line_.substr(pos_); }

 private:
  std::string_view line_;
  size_t pos_ = 0;
};

std::string WithoutBlanks(std::string_view field) {
  std::string result;
  for (char c : field) {
    if (c != ' ')
      result.push_back(c);
  }
  return result;
}

}  // namespace

MessageHeader ParseHeaderLine(std::string_view line) {
  MessageHeader header;
  HeaderCursor cursor(line);
  cursor.PassWordAndBlanks();  // the first word
  header.type = cursor.Take(kTypeWidth);
  cursor.PassWordAndBlanks();  // the third word
  header.to = WithoutBlanks(cursor.Take(kFieldWidth));
  cursor.PassBlanks();
  header.from = cursor.Take(kFieldWidth);
  cursor.PassBlanks();
  header.at = cursor.Take(kFieldWidth);
  cursor.PassWordAndBlanks();  // the fourth word
  header.title = cursor.Rest().substr(0, kTitleWidth);
  return header;
}

}  // namespace common
