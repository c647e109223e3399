#include "z3k/body_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "z3k/block_pipeline.h"
#include "z3k/line_buffer.h"
#include "z3k/line_fields.h"

namespace z3k {
namespace {

constexpr char kCtrlZ = 0x1a;
// A line that fills a whole block reads as its first characters, up to the width and one
// more to tell a final CR from text, and its last byte; the rest of it can be dropped.
constexpr size_t kLongLineKept = LineBuffer::kWidth + 1;
// Decoded bytes held back in case they turn out to hold the trailer's bits: the two
// trailer characters carry at most 14 bits.
constexpr size_t kHeldBack = 2;

class DecodeJob : public BlockJob {
 public:
  enum class Stop { kNone, kEndLine, kBlankLine };

  DecodeJob(const BodyDecoding& decoding, size_t slots)
      : decoding_(decoding),
        counting_(decoding.workers > 0),
        block_size_(std::max(decoding.block_size, 2 * kLongLineKept)),
        carry_(new char[block_size_]),
        blocks_(slots) {
    for (Block& block : blocks_) {
      block.raw.reset(new char[block_size_]);
      block.bytes.reset(new std::uint8_t[kHeldBack + block_size_ + 16]);
    }
  }

  bool Read(size_t slot) override {
    Block& block = blocks_[slot];
    char* raw = block.raw.get();
    size_t size = carry_size_;
    std::memcpy(raw, carry_.get(), carry_size_);
    carry_size_ = 0;
    block.first_of_text = blocks_read_ == 0;
    while (true) {
      while (!ended_ && size < block_size_) {
        size_t got = decoding_.read(raw + size, block_size_ - size);
        if (got == 0) {
          ended_ = true;
        } else if (const void* stop = std::memchr(raw + size, kCtrlZ, got)) {
          // A Ctrl-Z ends the text: nothing after it is read.
          size = static_cast<size_t>(static_cast<const char*>(stop) - raw);
          ended_ = true;
        } else {
          size += got;
        }
      }
      if (ended_) {
        block.size = size;  // the last block, its last line perhaps without a line end
        break;
      }
      if (size_t last = std::string_view(raw, size).rfind('\n'); last != std::string_view::npos) {
        block.size = last + 1;
        carry_size_ = size - block.size;
        std::memcpy(carry_.get(), raw + block.size, carry_size_);
        break;
      }
      raw[kLongLineKept] = raw[size - 1];
      size = kLongLineKept + 1;
    }
    if (block.size == 0)
      return false;
    ++blocks_read_;
    return true;
  }

  void Prepare(size_t slot) override {
    Block& block = blocks_[slot];
    char* raw = block.raw.get();
    block.stop = Stop::kNone;
    block.count = 0;
    size_t kept = 0;
    size_t at = 0;
    bool first_line = block.first_of_text;
    while (at < block.size) {
      const void* newline = std::memchr(raw + at, '\n', block.size - at);
      size_t line_end =
          newline ? static_cast<size_t>(static_cast<const char*>(newline) - raw) : block.size;
      size_t length = line_end - at;
      if (length > 0 && raw[line_end - 1] == '\r')
        --length;
      length = std::min(length, LineBuffer::kWidth);
      std::string_view line(raw + at, length);
      at = line_end + 1;
      if (first_line) {
        first_line = false;
        // An empty first body line is passed over; no encoder writes one.
        if (line.empty()) {
          block.count += 2;
          continue;
        }
      }
      if (line.empty()) {
        block.stop = Stop::kBlankLine;
        break;
      }
      if (line.substr(0, kTextEndStart.size()) == kTextEndStart) {
        block.stop = Stop::kEndLine;
        block.end_line.assign(line);
        break;
      }
      std::memmove(raw + kept, line.data(), length);
      kept += length;
      block.count += length + 2;
    }
    block.characters = kept;
    // On one thread the block before has been decoded already, and its left-over bits
    // say where this block begins: no need to count.
    if (!counting_)
      return;
    std::uint64_t seven_bit = 0;
    for (size_t i = 0; i < kept; ++i)
      seven_bit += static_cast<std::uint8_t>(static_cast<std::uint8_t>(raw[i] - 32) - 31) > 32;
    block.bits = 6 * kept + seven_bit;
  }

  void Join(size_t slot) override {
    Block& block = blocks_[slot];
    block.skipped = stop_ != Stop::kNone;
    if (block.skipped)
      return;
    block.first_bit = counting_ ? static_cast<int>(bits_ % 8) : left_over_bits_;
    bits_ += block.bits;
    count_ += block.count;
    characters_ += block.characters;
    const char* raw = block.raw.get();
    if (block.characters >= 2) {
      last_[0] = raw[block.characters - 2];
      last_[1] = raw[block.characters - 1];
    } else if (block.characters == 1) {
      last_[0] = last_[1];
      last_[1] = raw[0];
    }
    stop_ = block.stop;
    if (stop_ == Stop::kEndLine)
      end_line_ = block.end_line;
  }

  void Complete(size_t slot) override {
    Block& block = blocks_[slot];
    if (block.skipped)
      return;
    Base95Decoder decoder;
    decoder.Resume(0, block.first_bit);
    block.byte_count =
        decoder.TakeMany(block.raw.get(), block.characters, block.bytes.get() + kHeldBack);
    block.partial_bits = decoder.PendingBits(block.partial);
    if (!counting_)
      left_over_bits_ = block.partial_bits;
  }

  struct Block {
    std::unique_ptr<char[]> raw;  // the lines read, then their characters
    size_t size = 0;
    bool first_of_text = false;
    Stop stop = Stop::kNone;
    std::string end_line;
    std::uint64_t count = 0;
    size_t characters = 0;
    std::uint64_t bits = 0;
    bool skipped = false;                   // the block comes after the end of the body
    int first_bit = 0;                      // where in its first byte the block's bits begin
    std::unique_ptr<std::uint8_t[]> bytes;  // kHeldBack free, then the complete bytes
    size_t byte_count = 0;
    std::uint8_t partial = 0;  // the bits after the complete bytes, as a byte's first bits
    int partial_bits = 0;
  };

  Block& block_at(size_t slot) { return blocks_[slot]; }
  Stop stop() const { return stop_; }
  bool any_block() const { return blocks_read_ > 0; }
  std::uint64_t count() const { return count_; }
  std::uint64_t characters() const { return characters_; }
  const char* last() const { return last_; }
  std::string& end_line() { return end_line_; }

 private:
  const BodyDecoding& decoding_;
  bool counting_;  // blocks are decoded at the same time: each counts its bits first
  size_t block_size_;
  std::unique_ptr<char[]> carry_;  // the start of a line that runs into the next block
  size_t carry_size_ = 0;
  bool ended_ = false;
  std::uint64_t blocks_read_ = 0;
  std::vector<Block> blocks_;
  // The body so far, after the blocks joined.
  Stop stop_ = Stop::kNone;
  std::string end_line_;
  std::uint64_t bits_ = 0;
  int left_over_bits_ = 0;  // after the block decoded last, on one thread
  std::uint64_t count_ = 0;
  std::uint64_t characters_ = 0;
  char last_[2] = {0, 0};
};

// The decoded bytes in order, with the byte that two blocks share joined, and the last
// bytes held back until the trailer's place is known.
class ByteStream {
 public:
  explicit ByteStream(const BodyDecoding& decoding) : decoding_(decoding) {}

  bool Add(DecodeJob::Block& block) {
    std::uint8_t* bytes = block.bytes.get() + kHeldBack;
    size_t size = block.byte_count;
    if (size == 0) {
      partial_ |= block.partial;
      partial_bits_ = block.partial_bits;
      return decoding_.write({}, block.characters);
    }
    bytes[0] |= partial_;
    partial_ = block.partial;
    partial_bits_ = block.partial_bits;
    bytes -= held_size_;
    std::memcpy(bytes, held_, held_size_);
    size += held_size_;
    size_t ready = size > kHeldBack ? size - kHeldBack : 0;
    written_ += ready;
    held_size_ = size - ready;
    std::memcpy(held_, bytes + ready, held_size_);
    return decoding_.write({reinterpret_cast<const char*>(bytes), ready}, block.characters);
  }

  // Writes the bytes before the last `trailer_bits` bits, and leaves the bits after the
  // last whole one in `decoder`.
  bool End(int trailer_bits, Base95Decoder& decoder) {
    std::uint64_t total = 8 * (written_ + held_size_) + static_cast<std::uint64_t>(partial_bits_);
    std::uint64_t data =
        total >= static_cast<std::uint64_t>(trailer_bits) ? total - trailer_bits : 0;
    size_t whole = static_cast<size_t>(data / 8 - written_);
    int rest = static_cast<int>(data % 8);
    std::uint8_t last = whole < held_size_ ? held_[whole] : partial_;
    decoder.Resume(last >> (8 - rest), rest);
    return decoding_.write({reinterpret_cast<const char*>(held_), whole}, 0);
  }

 private:
  const BodyDecoding& decoding_;
  std::uint64_t written_ = 0;
  std::uint8_t held_[kHeldBack] = {0, 0};
  size_t held_size_ = 0;
  std::uint8_t partial_ = 0;
  int partial_bits_ = 0;
};

}  // namespace

BodyEnd DecodeBody(const BodyDecoding& decoding) {
  size_t slots = decoding.workers + 3;
  DecodeJob job(decoding, decoding.workers > 0 ? slots : 1);
  BlockPipeline pipeline(job, slots, decoding.workers);
  ByteStream stream(decoding);
  BodyEnd end;
  size_t slot;
  while (pipeline.Next(slot)) {
    DecodeJob::Block& block = job.block_at(slot);
    if (block.skipped)
      break;
    if (!stream.Add(block)) {
      end.kind = BodyEnd::Kind::kStopped;
      return end;
    }
    if (block.stop != DecodeJob::Stop::kNone)
      break;
  }
  pipeline.Stop();
  // A text that ends right after the header has an empty first body line too.
  end.count = job.count() + (job.any_block() ? 0 : 2);
  end.characters = job.characters();
  int trailer_bits = 0;
  if (end.characters >= 2) {
    end.trailer[0] = job.last()[0];
    end.trailer[1] = job.last()[1];
    trailer_bits = Base95Decoder::Width(end.trailer[0]) + Base95Decoder::Width(end.trailer[1]);
  } else {
    trailer_bits = 64;  // fewer than two characters: no bit is data
  }
  if (!stream.End(trailer_bits, end.decoder)) {
    end.kind = BodyEnd::Kind::kStopped;
    return end;
  }
  if (job.stop() == DecodeJob::Stop::kEndLine) {
    end.kind = BodyEnd::Kind::kEndLine;
    end.end_line = std::move(job.end_line());
  } else {
    end.kind = BodyEnd::Kind::kNoEndLine;
  }
  return end;
}

}  // namespace z3k
