// The base-95 code over any bytes. The decoder takes the input as encoded characters,
// in bulk and one at a time, and the two must agree; the encoder takes it as a file, in
// bulk and one at a time, and decoding its characters must give the bytes back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "z3k/base95.h"

namespace {

using z3k::Base95Decoder;
using z3k::Base95Encoder;

// The bytes of `chars` through Take, one character at a time.
std::vector<std::uint8_t> DecodeOneByOne(Base95Decoder& decoder, std::string_view chars) {
  std::vector<std::uint8_t> bytes;
  for (char c : chars) {
    std::uint8_t byte;
    if (decoder.Take(c, byte))
      bytes.push_back(byte);
  }
  return bytes;
}

// The bytes of `chars` through TakeMany, in slices whose lengths come from `cuts`, so
// that the bulk path starts and stops at every offset of its eight-character groups.
std::vector<std::uint8_t> DecodeInSlices(Base95Decoder& decoder, std::string_view chars,
                                         std::string_view cuts) {
  std::vector<std::uint8_t> bytes;
  size_t cut = 0;
  while (!chars.empty()) {
    size_t length =
        cuts.empty() ? chars.size() : 1 + static_cast<std::uint8_t>(cuts[cut++ % cuts.size()]) % 40;
    length = std::min(length, chars.size());
    fuzz::ExactCopy slice(chars.substr(0, length));
    // The room that TakeMany asks for, and not a byte more.
    std::vector<std::uint8_t> out(length * 7 / 8 + 8);
    size_t written = decoder.TakeMany(slice.data(), slice.size(), out.data());
    // Fewer than eight bits on hand, and at most seven a character.
    fuzz::Check(written <= (7 * length + 7) / 8, "TakeMany gave more bytes than it had bits");
    bytes.insert(bytes.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(written));
    chars.remove_prefix(length);
  }
  return bytes;
}

void CheckDecoders(std::string_view chars, std::string_view cuts) {
  Base95Decoder single, bulk;
  single.Start();
  bulk.Start();
  std::vector<std::uint8_t> one_by_one = DecodeOneByOne(single, chars);
  std::vector<std::uint8_t> sliced = DecodeInSlices(bulk, chars, cuts);
  fuzz::Check(one_by_one == sliced, "TakeMany and Take decode different bytes");
  // The trailer: the last two input characters, whatever they are.
  char value = chars.size() >= 2 ? chars[chars.size() - 2] : ' ';
  char count = chars.empty() ? ' ' : chars.back();
  std::uint8_t single_byte = 0, bulk_byte = 0;
  Base95Decoder::Trailer single_trailer = single.Finish(value, count, single_byte);
  Base95Decoder::Trailer bulk_trailer = bulk.Finish(value, count, bulk_byte);
  fuzz::Check(single_trailer == bulk_trailer, "the trailer reads differently after TakeMany");
  if (single_trailer == Base95Decoder::Trailer::kByte) {
    fuzz::Check(single_byte == bulk_byte, "the trailer byte differs after TakeMany");
  }
}

void CheckRoundTrip(const fuzz::ExactCopy& file) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(file.data());
  Base95Encoder bulk, single;
  bulk.Start();
  single.Start();
  std::vector<char> bulk_chars(Base95Encoder::MaxChars(file.size()));
  size_t bulk_count = bulk.TakeMany(bytes, file.size(), bulk_chars.data());
  fuzz::Check(bulk_count + 2 <= bulk_chars.size(), "TakeMany wrote past MaxChars");
  bulk_chars.resize(bulk_count);
  std::vector<char> single_chars;
  for (size_t i = 0; i < file.size(); ++i) {
    char out[2];
    int n = single.Take(bytes[i], out);
    single_chars.insert(single_chars.end(), out, out + n);
  }
  fuzz::Check(bulk_chars == single_chars, "encoder TakeMany and Take write different text");
  for (char c : bulk_chars) {
    fuzz::Check(c >= 32 && c <= 126, "the encoder wrote a character outside 32 to 126");
  }
  char trailer[2];
  bulk.Finish(trailer);

  Base95Decoder decoder;
  decoder.Start();
  std::vector<std::uint8_t> decoded(bulk_chars.size() * 7 / 8 + 8);
  size_t written = decoder.TakeMany(bulk_chars.data(), bulk_chars.size(), decoded.data());
  std::uint8_t last = 0;
  Base95Decoder::Trailer end = decoder.Finish(trailer[0], trailer[1], last);
  fuzz::Check(end != Base95Decoder::Trailer::kMalformed, "the encoder's own trailer is malformed");
  decoded.resize(written);
  if (end == Base95Decoder::Trailer::kByte)
    decoded.push_back(last);
  fuzz::Check(decoded.size() == file.size() && std::equal(decoded.begin(), decoded.end(), bytes),
              "decoding the encoded text does not give the file back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzz::ExactCopy input(data, size);
  std::string_view text = input.view();
  // The first byte of the input chooses where the bulk decoder's slices end; the whole
  // input is also decoded in one call.
  CheckDecoders(text, text.substr(0, std::min<size_t>(text.size(), 16)));
  CheckDecoders(text, {});
  CheckRoundTrip(input);
  return 0;
}
