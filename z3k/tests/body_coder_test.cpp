// The block coders against the one-character-at-a-time code: the same body text and the
// same bytes, the same counts and the same end, for any data, any damage, any block size
// and any number of threads.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "testkit/testkit.h"
#include "z3k/base95.h"
#include "z3k/body_decoder.h"
#include "z3k/body_encoder.h"
#include "z3k/line_buffer.h"
#include "z3k/mail_text.h"

namespace {

using z3k::Base95Decoder;
using z3k::Base95Encoder;

// One setting for a run of either coder; both values are passed on unchanged, and the output must
// not depend on them.
struct Threads {
  size_t workers;
  size_t block_size;
};

// One thread and several, blocks far smaller than a symbol's reach and a few larger.
const Threads kThreads[] = {{0, 5}, {0, 64}, {0, 5000}, {1, 300}, {3, 61}, {4, 4096}};

// Takes the low byte of each draw from a generator seeded by the caller, so a failing case can be
// repeated with the same bytes.
std::string Random(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// Repeats a 61-byte line and cuts the result, so the end may fall inside a line: Text(100) builds
// 122 bytes and keeps 100.
std::string Text(size_t size) {
  std::string line = "QK0QVX de bulletin the packet radio station 73 mail forward\r\n";
  std::string text;
  while (text.size() < size) text += line;
  return text.substr(0, size);
}

// Runs of random bytes, zeros, ones and text of random lengths, so that block edges fall
// on every kind of data and every phase of a zero run.
std::string Mixed(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes;
  while (bytes.size() < size) {
    // A run is 1 to 700 bytes long, so it can cover several of the small blocks, while a block of
    // 4096 holds several runs.
    size_t run = 1 + random() % 700;
    switch (random() % 4) {
      case 0:
        // The seed comes from the outer generator; with a fixed one the random runs would all
        // begin with the same bytes.
        bytes += Random(run, static_cast<unsigned>(random()));
        break;
      case 1:
        bytes += std::string(run, '\0');
        break;
      case 2:
        bytes += std::string(run, '\xff');
        break;
      default:
        bytes += Text(run);
    }
  }
  return bytes.substr(0, size);
}

// Where two texts first differ (npos when they are the same), to keep a failure short.
size_t FirstDifference(const std::string& a, const std::string& b) {
  // When one text is the beginning of the other, they differ at the shorter one's end: "abc"
  // against "abcd" gives 3, against "abd" it gives 2.
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i)
    if (a[i] != b[i])
      return i;
  return a.size() == b.size() ? std::string::npos : common;
}

// The body as the byte-at-a-time encoder gives it, 71 characters to a line.
std::string ReferenceBody(const std::string& bytes) {
  Base95Encoder encoder;
  encoder.Start();
  std::string chars;
  char out[2];
  for (char b : bytes) chars.append(out, encoder.Take(static_cast<std::uint8_t>(b), out));
  encoder.Finish(out);
  // Finish fills both characters whatever came before, so even empty input gives a body of one
  // two-character line.
  chars.append(out, 2);
  std::string body;
  // The last line gets its line end however short it is, and no empty line follows a full one: 142
  // characters make two lines, 143 make three.
  for (size_t at = 0; at < chars.size(); at += 71) body += chars.substr(at, 71) + "\r\n";
  return body;
}

// Gathers the text in the order the writer receives it, so blocks handed over out of order show up
// as a difference from ReferenceBody.
std::string BlockBody(const std::string& bytes, Threads threads, size_t& bytes_reported) {
  size_t at = 0;
  std::string body;
  // Set here because the caller passes the variable uninitialised and the writer only adds to it.
  bytes_reported = 0;
  z3k::BodyEncoding encoding;
  encoding.read = [&](char* data, size_t size) {
    // Short reads, as a pipe may give them.
    size_t take = std::min({size, bytes.size() - at, size_t{1000}});
    // Once `at` reaches the end, `take` is 0, which tells the encoder that the data is over.
    std::memcpy(data, bytes.data() + at, take);
    at += take;
    return take;
  };
  encoding.write = [&](std::string_view text, size_t from) {
    body += text;
    bytes_reported += from;
    return true;
  };
  encoding.workers = threads.workers;
  encoding.block_size = threads.block_size;
  EXPECT_TRUE(z3k::EncodeBody(encoding));
  return body;
}

struct DataCase {
  std::string name;
  std::string bytes;
};

// GoogleTest prints the parameter through this on a failure; the name alone keeps up to 60000 raw
// bytes out of the log.
void PrintTo(const DataCase& c, std::ostream* os) {
  *os << c.name;
}

class BlockEncoder : public ::testing::TestWithParam<DataCase> {};

TEST_P(BlockEncoder, GivesTheBodyOfTheByteAtATimeCode) {
  const std::string& bytes = GetParam().bytes;
  const std::string expected = ReferenceBody(bytes);
  for (Threads threads : kThreads) {
    size_t reported;
    EXPECT_EQ(FirstDifference(BlockBody(bytes, threads, reported), expected), std::string::npos)
        << threads.workers << " workers, blocks of " << threads.block_size;
    EXPECT_EQ(reported, bytes.size());
  }
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
std::vector<DataCase> DataCases() {
  std::vector<DataCase> cases = {{"Empty", ""}, {"OneByte", "a"}};
  // Around the block sizes, and around the 56 and 64 bytes of a run of zeros.
  for (size_t size : {55, 56, 57, 63, 64, 65, 299, 300, 301, 4095, 4096, 4097, 12289}) {
    std::string at = std::to_string(size);
    cases.push_back({"Random" + at, Random(size, static_cast<unsigned>(size))});
    cases.push_back({"Text" + at, Text(size)});
    cases.push_back({"Zeros" + at, std::string(size, '\0')});
  }
  // Moves the start of a long zero run by one byte from case to case, so that it meets the block
  // edges at different offsets.
  for (unsigned prefix = 1; prefix <= 6; ++prefix)
    cases.push_back(
        {"ZerosAfter" + std::to_string(prefix), Random(prefix, prefix) + std::string(20000, '\0')});
  cases.push_back({"Mixed", Mixed(60000, 3)});
  cases.push_back({"MixedOther", Mixed(33333, 4)});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Data, BlockEncoder, ::testing::ValuesIn(DataCases()),
                         [](const auto& case_info) { return case_info.param.name; });

// What a decode of a body gives, read line by line.
struct Decoded {
  std::string bytes;
  z3k::BodyEnd::Kind kind;
  std::string end_line;
  // Counts two for each line's end, which `characters` leaves out: a line of 71 adds 73 here and
  // 71 there.
  std::uint64_t count = 0;
  std::uint64_t characters = 0;
  // Stays kNoByte without an end line or with fewer than two characters, since Finish is not
  // called then.
  Base95Decoder::Trailer trailer = Base95Decoder::Trailer::kNoByte;
  std::uint8_t last_byte = 0;

  // Takes in every member, so a field added later is compared without a change here; the printer
  // below has to be extended by hand.
  bool operator==(const Decoded&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Decoded& d) {
  return os << d.bytes.size() << " bytes, end " << static_cast<int>(d.kind) << " \"" << d.end_line
            << "\", count " << d.count << ", characters " << d.characters << ", trailer "
            << static_cast<int>(d.trailer) << " " << int{d.last_byte};
}

constexpr std::string_view kEndStart = "(VORBANIX - END";

// The body read with the line reader, one line at a time, and decoded one character at a
// time, the last two held back for the trailer.
Decoded ReferenceDecode(const std::string& path) {
  z3k::LineBuffer text;
  EXPECT_TRUE(text.Open(path));
  text.ReadLine();  // the header
  Decoded d;
  std::string chars;
  std::string_view line = text.ReadLine();
  // An empty first line is passed over and counts as two. The end of the text looks the same to
  // ReadLine, so a file with nothing after its header also ends with a count of 2.
  if (line.empty()) {
    line = text.ReadLine();
    d.count += 2;
  }
  d.kind = z3k::BodyEnd::Kind::kNoEndLine;
  // An empty line ends the body, whether it is a blank line or the text has run out.
  while (!line.empty()) {
    if (line.substr(0, kEndStart.size()) == kEndStart) {
      d.kind = z3k::BodyEnd::Kind::kEndLine;
      d.end_line = std::string(line);
      break;
    }
    chars += line;
    // Two are added whatever ended the line: a lone line feed, a tail the reader cut off and the
    // end of the file all count alike.
    d.count += line.size() + 2;
    line = text.ReadLine();
  }
  d.characters = chars.size();
  Base95Decoder decoder;
  decoder.Start();
  // Written as i + 2 because size() - 2 would wrap round for a body of no or one character. Of
  // five characters, three are taken here.
  for (size_t i = 0; i + 2 < chars.size(); ++i) {
    std::uint8_t byte;
    if (decoder.Take(chars[i], byte))
      d.bytes.push_back(static_cast<char>(byte));
  }
  if (d.kind == z3k::BodyEnd::Kind::kEndLine && chars.size() >= 2)
    d.trailer = decoder.Finish(chars[chars.size() - 2], chars.back(), d.last_byte);
  return d;
}

Decoded BlockDecode(const std::string& path, Threads threads) {
  z3k::MailText text;  // as decode reads the text
  EXPECT_TRUE(text.Open(path));
  text.ReadLine();  // the header
  Decoded d;
  z3k::BodyDecoding decoding;
  decoding.read = [&](char* data, size_t size) { return text.ReadRest(data, size); };
  std::uint64_t progress = 0;
  decoding.write = [&](std::string_view bytes, std::uint64_t characters) {
    d.bytes += bytes;
    progress += characters;
    return true;
  };
  decoding.workers = threads.workers;
  decoding.block_size = threads.block_size;
  z3k::BodyEnd end = z3k::DecodeBody(decoding);
  d.kind = end.kind;
  d.end_line = end.end_line;
  d.count = end.count;
  d.characters = end.characters;
  EXPECT_EQ(progress, end.characters);
  if (end.kind == z3k::BodyEnd::Kind::kEndLine && end.characters >= 2)
    d.trailer = end.decoder.Finish(end.trailer[0], end.trailer[1], d.last_byte);
  return d;
}

struct TextCase {
  const char* name;
  std::string body;  // everything after the header line
};

void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

class BlockDecoder : public ::testing::TestWithParam<TextCase> {};

TEST_P(BlockDecoder, ReadsAndDecodesAsTheLineAtATimeDecoder) {
  testkit::ScratchDir scratch;
  const std::string path = (scratch / "X.Z3K").string();
  testkit::WriteFile(path, "(VORBANIX - [X.BIN : 01/02/89])\r\n" + GetParam().body);
  const Decoded expected = ReferenceDecode(path);
  for (Threads threads : kThreads) {
    Decoded got = BlockDecode(path, threads);
    // Gives the place of the first wrong byte, which the comparison below does not print.
    EXPECT_EQ(FirstDifference(got.bytes, expected.bytes), std::string::npos)
        << threads.workers << " workers, blocks of " << threads.block_size;
    EXPECT_EQ(got, expected) << threads.workers << " workers, blocks of " << threads.block_size;
  }
}

// The <1> matches none of the bodies here and need not: the counts are compared with the
// reference, not with this line.
const std::string kEnd = "(VORBANIX - END [X.BIN : 01/02/89]) <1>\r\n";

// The characters of `body` in lines of the given lengths (cycled), ended as given.
std::string Rewrapped(const std::string& body, std::vector<size_t> widths, const char* ending) {
  std::string chars;
  for (char c : body)
    if (c != '\r' && c != '\n')
      chars += c;
  std::string text;
  // The step uses the width just written and only then moves to the next: widths 71 and 80 start
  // lines at 0, 71 and 151. The list must not be empty and its widths must be above zero.
  for (size_t at = 0, i = 0; at < chars.size(); at += widths[i++ % widths.size()])
    text += chars.substr(at, widths[i % widths.size()]) + ending;
  return text;
}

std::vector<TextCase> TextCases() {
  const std::string random = ReferenceBody(Random(20000, 7));
  const std::string zeros = ReferenceBody(std::string(9000, '\0'));
  const std::string mixed = ReferenceBody(Mixed(30000, 5));
  // Forty whole lines of 71 characters and a line end, so that whatever a case appends starts on a
  // new line.
  const std::string first = random.substr(0, 73 * 40);
  const std::string longest = std::string(5000, 'x');
  // Must be longer than 100001 characters, as substr throws past the end. The cuts at 90000 and
  // 100001 both fall 64 characters into a line.
  const std::string far = ReferenceBody(Random(90000, 6));
  return {
      {"Random", random + kEnd},
      {"Zeros", zeros + kEnd},
      {"Mixed", mixed + kEnd},
      {"TextBody", ReferenceBody(Text(7777)) + kEnd},
      {"LinesOfOtherWidths", Rewrapped(random, {1, 5, 64, 127, 128, 3}, "\r\n") + kEnd},
      {"LongLinesLoseTheirTails", Rewrapped(random, {129, 200, 71, 1000}, "\r\n") + kEnd},
      {"LoneLineFeeds", Rewrapped(mixed, {71, 80}, "\n") + kEnd},
      {"LinesLongerThanABlock", first + longest + "\r\n" + longest + "\r" + "\r\n" +
                                    std::string(128, 'y') + "\r\r\n" + first + kEnd},
      {"WidthAndOneMoreThenCr", first + std::string(129, 'z') + "\r\n" + first + kEnd},
      {"LinesAfterTheEndAreIgnored", first + kEnd + "\r\n" + random},
      {"EndLineWithoutCount", first + "(VORBANIX - END [X.BIN : 01/02/89])\r\n"},
      {"BlankLineInTheBody", first + "\r\n" + first + kEnd},
      {"TextEndsWithoutEndLine", random},
      {"LastLineWithoutLineEnd", first + "ABC"},
      {"CtrlZInTheBody", first + "AB\x1a" + first + kEnd},
      {"CtrlZAfterTheEnd", first + kEnd + "\x1a" + random},
      // Past the line reader's first buffer, where the block reader looks for it itself.
      {"CtrlZFarIntoTheBody", far.substr(0, 100001) + "\x1a" + far.substr(100001) + kEnd},
      {"LongLineFarIntoTheBody", far.substr(0, 90000) + longest + longest + far + kEnd},
      {"EmptyFirstBodyLine", "\r\n" + first + kEnd},
      {"EmptyFirstLineThenEnd", "\r\n" + kEnd},
      {"NothingAfterTheHeader", ""},
      {"OnlyALineEnd", "\r\n"},
      {"EndLineAtOnce", kEnd},
      {"OneCharacter", "A\r\n" + kEnd},
      {"TwoCharacters", "  \r\n" + kEnd},
      {"TrailerAcrossLines", first + "A\r\nB\r\n" + kEnd},
      {"CharactersOutsideTheAlphabet", first + "\x01\x7f\x80\xff\t" + "\r\n" + first + kEnd},
  };
}

INSTANTIATE_TEST_SUITE_P(Texts, BlockDecoder, ::testing::ValuesIn(TextCases()),
                         [](const auto& case_info) { return case_info.param.name; });

// A decoding that its writer stops ends at once, with the threads stopped.
TEST(BlockDecoder, StopsWhenTheWriterFails) {
  const std::string body = ReferenceBody(Random(100000, 8)) + kEnd;
  for (Threads threads : kThreads) {
    size_t at = 0;
    int writes = 0;
    z3k::BodyDecoding decoding;
    decoding.read = [&](char* data, size_t size) {
      size_t take = std::min(size, body.size() - at);
      std::memcpy(data, body.data() + at, take);
      at += take;
      return take;
    };
    // Accepts two pieces and refuses the third; the count of exactly 3 below shows that nothing is
    // written after a refusal.
    decoding.write = [&](std::string_view, std::uint64_t) { return ++writes < 3; };
    decoding.workers = threads.workers;
    decoding.block_size = threads.block_size;
    EXPECT_EQ(z3k::DecodeBody(decoding).kind, z3k::BodyEnd::Kind::kStopped);
    EXPECT_EQ(writes, 3);
  }
}

// A read error after some blocks reaches the caller, after the blocks before it.
TEST(BlockEncoder, PassesAReadErrorOnInOrder) {
  // Twice what the reader gives before it fails, so it covers whatever has been written by then.
  const std::string full = ReferenceBody(std::string(40000, 'a'));
  for (Threads threads : kThreads) {
    size_t at = 0;
    std::string body;
    z3k::BodyEncoding encoding;
    encoding.read = [&](char* data, size_t size) -> size_t {
      if (at >= 20000)
        throw std::runtime_error("read");
      size_t take = std::min(size, size_t{100});
      std::memset(data, 'a', take);
      at += take;
      return take;
    };
    encoding.write = [&](std::string_view text, size_t) {
      body += text;
      return true;
    };
    encoding.workers = threads.workers;
    encoding.block_size = threads.block_size;
    EXPECT_THROW(z3k::EncodeBody(encoding), std::runtime_error);
    // How many blocks get out before the error may vary, so the output only has to be a beginning
    // of the full body.
    EXPECT_EQ(FirstDifference(body, full.substr(0, body.size())), std::string::npos);
  }
}

}  // namespace
