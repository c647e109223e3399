#include "z3k/base95.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using z3k::Base95Decoder;
using z3k::Base95Encoder;

// The code of `bytes`, one byte at a time, trailer included.
std::string EncodeByteByByte(const std::string& bytes) {
  Base95Encoder encoder;
  encoder.Start();
  std::string text;
  char out[2];
  for (char b : bytes) text.append(out, encoder.Take(static_cast<std::uint8_t>(b), out));
  encoder.Finish(out);
  return text + std::string(out, 2);
}

// The code of `bytes`, handed over in chunks of the given sizes (cycled).
std::string EncodeInChunks(const std::string& bytes, const std::vector<size_t>& chunks) {
  Base95Encoder encoder;
  encoder.Start();
  std::string text;
  size_t at = 0;
  for (size_t i = 0; at < bytes.size(); ++i) {
    size_t size = std::min(chunks[i % chunks.size()], bytes.size() - at);
    std::vector<char> out(Base95Encoder::MaxChars(size));
    size_t n = encoder.TakeMany(reinterpret_cast<const std::uint8_t*>(bytes.data()) + at, size,
                                out.data());
    EXPECT_LE(n, out.size());
    text.append(out.data(), n);
    at += size;
  }
  char trailer[2];
  encoder.Finish(trailer);
  return text + std::string(trailer, 2);
}

// Decodes a whole stream (data characters, then the two trailer characters); false when
// the trailer is rejected.
bool Decode(const std::string& text, std::string& bytes, size_t chunk = 0) {
  Base95Decoder decoder;
  decoder.Start();
  bytes.clear();
  size_t data = text.size() - 2;
  if (chunk == 0) {
    for (size_t i = 0; i < data; ++i) {
      std::uint8_t byte;
      if (decoder.Take(text[i], byte))
        bytes.push_back(static_cast<char>(byte));
    }
  } else {
    for (size_t at = 0; at < data; at += chunk) {
      size_t size = std::min(chunk, data - at);
      std::vector<std::uint8_t> out(size * 7 / 8 + 8);
      size_t n = decoder.TakeMany(text.data() + at, size, out.data());
      bytes.append(reinterpret_cast<const char*>(out.data()), n);
    }
  }
  std::uint8_t byte;
  switch (decoder.Finish(text[data], text[data + 1], byte)) {
    case Base95Decoder::Trailer::kMalformed:
      return false;
    case Base95Decoder::Trailer::kByte:
      bytes.push_back(static_cast<char>(byte));
      break;
    case Base95Decoder::Trailer::kNoByte:
      break;
  }
  return true;
}

struct Example {
  const char* name;
  std::string bytes;
  std::string text;
};

void PrintTo(const Example& e, std::ostream* os) {
  *os << e.name;
}

class WorkedExamples : public ::testing::TestWithParam<Example> {};

TEST_P(WorkedExamples, EncodeAndDecodeAsGiven) {
  const Example& e = GetParam();
  EXPECT_EQ(EncodeByteByByte(e.bytes), e.text);
  EXPECT_EQ(EncodeInChunks(e.bytes, {64}), e.text);
  std::string back;
  ASSERT_TRUE(Decode(e.text, back));
  EXPECT_EQ(back, e.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Code, WorkedExamples,
    ::testing::Values(Example{"abc", "abc", "8L3#$"}, Example{"a", "a", "8!!"},
                      // The last six bits of Hello (value 47) would make "O", but a symbol
                      // is only cut with seven bits on hand: they travel in the trailer.
                      Example{"Hello", "Hello", "2lvCxO&"}, Example{"Empty", "", "  "},
                      // Fourteen zero bits are two seven-bit spaces; two bits are left.
                      Example{"TwoZeros", std::string(2, '\0'), "   \""},
                      // Six one-bits make "_", two are left over.
                      Example{"FF", "\xff", "_#\""}),
    [](const auto& example_info) { return example_info.param.name; });

TEST(Base95, EveryByteYieldsOneOrTwoCharacters) {
  std::mt19937 random(7);
  Base95Encoder encoder;
  encoder.Start();
  char out[2];
  for (int i = 0; i < 10000; ++i) {
    int n = encoder.Take(static_cast<std::uint8_t>(random()), out);
    ASSERT_TRUE(n == 1 || n == 2);
    for (int j = 0; j < n; ++j) ASSERT_TRUE(out[j] >= 32 && out[j] <= 126);
  }
}

TEST(Base95, RoundTripsRandomBytesOfEveryLength) {
  std::mt19937 random(42);
  for (size_t length = 0; length <= 300; ++length) {
    for (int sample = 0; sample < 8; ++sample) {
      std::string bytes(length, '\0');
      // Some samples lean to zeros and to ones, which make the seven- and six-bit symbols.
      for (char& b : bytes) {
        unsigned r = random();
        b = static_cast<char>(sample == 0 ? (r & 0x0f) : sample == 1 ? (r | 0xf0) : r);
      }
      std::string text = EncodeByteByByte(bytes);
      ASSERT_EQ(EncodeInChunks(bytes, {1 + random() % 40, 16, 3}), text) << length;
      std::string back;
      ASSERT_TRUE(Decode(text, back)) << length;
      ASSERT_EQ(back, bytes) << length;
      ASSERT_TRUE(Decode(text, back, 1 + random() % 20)) << length;
      ASSERT_EQ(back, bytes) << length;
    }
  }
}

TEST(Base95, CharactersOutsideTheAlphabetDecodeTheSameInBulk) {
  // Damaged mail can hold any byte; the bulk path must treat each one as Take does.
  std::mt19937 random(9);
  for (int sample = 0; sample < 200; ++sample) {
    std::string text(2 + random() % 300, '\0');
    for (char& c : text) c = static_cast<char>(random());
    std::string one_by_one, in_bulk;
    bool ok = Decode(text, one_by_one);
    ASSERT_EQ(Decode(text, in_bulk, 1 + random() % 64), ok);
    ASSERT_EQ(in_bulk, one_by_one);
  }
}

TEST(Base95, TrailerThatDoesNotMakeWholeBytesIsRejected) {
  std::string back;
  // "8L3" holds 20 bits of which 16 made bytes; the trailer must bring exactly 4.
  EXPECT_TRUE(Decode("8L3#$", back));
  for (std::string trailer : {"#%", "##", "# ", "#'", "#\x1f", "#~"}) {
    EXPECT_FALSE(Decode("8L3" + trailer, back)) << trailer;
  }
}

}  // namespace
