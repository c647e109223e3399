// ParseHeaderLine over any text: the whole input and each of its lines.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/message_header.h"
#include "fuzz/fuzz_support.h"

namespace {

void CheckHeader(std::string_view text) {
  fuzz::ExactCopy copy(text);
  common::MessageHeader header = common::ParseHeaderLine(copy.view());
  fuzz::Check(header.type.size() <= 2, "type wider than 2");
  fuzz::Check(header.to.size() <= 6, "To wider than 6");
  fuzz::Check(header.to.find(' ') == std::string::npos, "To holds a blank");
  fuzz::Check(header.from.size() <= 6, "From wider than 6");
  fuzz::Check(header.at.size() <= 6, "At wider than 6");
  fuzz::Check(header.title.size() <= 43, "title longer than 43");
  // Every field is taken from the line itself.
  for (const std::string* field : {&header.type, &header.from, &header.at, &header.title}) {
    // An empty field passes, since an empty string is found in any text; a field with content must
    // occur as one unbroken run.
    fuzz::Check(text.find(*field) != std::string_view::npos, "a field that the line does not hold");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::ExactCopy input(data, size);
  std::string_view text = input.view();
  // The whole input goes first, line feeds included, so the parser also meets text that spans
  // lines.
  CheckHeader(text);
  while (!text.empty()) {
    size_t end = text.find('\n');
    CheckHeader(text.substr(0, end));
    // Without a line feed `end` is npos, and npos + 1 would wrap to 0 and remove nothing, so the
    // loop would never finish.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return 0;
}
