#include "platform/log_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace platform {
namespace {

// Every length a log line can have around the widths of the vector looks, with the byte at
// every place and nowhere; the bytes beyond the length hold it too, and must not count.
// The same bytes in a buffer of their own length let the sanitizer see a read past it.
TEST(HoldsByteTest, FindsTheByteAtEveryPlaceAndNeverBeyondTheLength) {
  for (size_t size = 0; size <= 100; ++size) {
    std::string text(size, 'x');
    text += std::string(40, '(');
    auto exact = std::make_unique<char[]>(size);
    std::memcpy(exact.get(), text.data(), size);
    EXPECT_FALSE(HoldsByte(text.data(), size, '(')) << size;
    EXPECT_FALSE(HoldsByte(exact.get(), size, '(')) << size;
    for (size_t at = 0; at < size; ++at) {
      text[at] = exact[at] = '(';
      EXPECT_TRUE(HoldsByte(text.data(), size, '(')) << size << " " << at;
      EXPECT_TRUE(HoldsByte(exact.get(), size, '(')) << size << " " << at;
      text[at] = exact[at] = 'x';
    }
  }
}

}  // namespace
}  // namespace platform
