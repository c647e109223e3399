#include "z3k/body_encoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "z3k/base95.h"
#include "z3k/block_pipeline.h"

namespace z3k {
namespace {

constexpr size_t kLineWidth = 71;
// Room before a block's characters for the true first symbols, which may be a few more
// than the guessed ones they replace.
constexpr size_t kHeadRoom = 256;
// How far into a block the true coding looks for a guessed boundary before it gives up
// and encodes the whole block again. Random data meets within a few dozen bytes, text
// now and then only after a hundred or more; runs of zeros never meet.
constexpr size_t kMeetWithin = 1024;

// Copies characters into lines of 71, each ended with CR LF; `column` is the number of
// characters already on the current line, before and after. Returns the bytes written.
size_t WrapLines(const char* chars, size_t size, size_t& column, char* out) {
  char* start = out;
  while (size > 0) {
    size_t take = std::min(size, kLineWidth - column);
    std::memcpy(out, chars, take);
    out += take;
    chars += take;
    size -= take;
    column += take;
    if (column == kLineWidth) {
      *out++ = '\r';
      *out++ = '\n';
      column = 0;
    }
  }
  return static_cast<size_t>(out - start);
}

constexpr size_t WrappedRoom(size_t chars) {
  return chars + 2 * (chars / kLineWidth + 1);
}

class EncodeJob : public BlockJob {
 public:
  EncodeJob(const BodyEncoding& encoding, size_t slots)
      : encoding_(encoding), block_size_(encoding.block_size), blocks_(slots) {
    for (Block& block : blocks_) {
      block.bytes.reset(new std::uint8_t[block_size_]);
      block.chars.reset(new char[kHeadRoom + Base95Encoder::MaxChars(block_size_)]);
      block.text.reset(new char[WrappedRoom(Base95Encoder::MaxChars(block_size_))]);
    }
    truth_.Start();
  }

  bool Read(size_t slot) override {
    Block& block = blocks_[slot];
    block.size = 0;
    // Whole blocks, so that the threads get even shares.
    while (block.size < block_size_) {
      size_t got = encoding_.read(reinterpret_cast<char*>(block.bytes.get()) + block.size,
                                  block_size_ - block.size);
      if (got == 0)
        break;
      block.size += got;
    }
    return block.size > 0;
  }

  void Prepare(size_t slot) override {
    Block& block = blocks_[slot];
    block.guess.Start();
    block.guessed =
        block.guess.TakeMany(block.bytes.get(), block.size, block.chars.get() + kHeadRoom);
  }

  // Puts the block's guessed coding right, now that the true state before it is known.
  //
  // Prepare coded the block as if a symbol began at its first bit. In truth the block
  // before left 0 to 6 bits on hand (truth_.PendingBits()), so the first true symbol
  // begins that many bits earlier, and the true cut of the block's bits into symbols may
  // differ from the guessed one. Both cuts follow one rule, though: where a symbol begins,
  // its first six bits alone decide whether it takes six bits or seven. So once a true
  // symbol begins at the same bit as a guessed one, both cuts go on alike to the block's
  // end, and the guess ends in the true state. The loop below therefore feeds the block's
  // bytes, one at a time, to the true coder, and follows both cuts side by side in bit
  // positions counted from the block's first bit (`true_at` where the next true symbol
  // begins, `guess_at` the next guessed one), until the two meet. The block's true
  // characters are then the true ones up to the meeting point (`first`, `before_meeting`
  // of them), followed by the guessed ones from there (`guess_index` on). The true ones go
  // into the head room just before those, since there may be a few more of them than of
  // the guessed ones they replace; nothing is copied but these few characters.
  //
  // Most data meets within a few symbols. Where the cuts do not meet within
  // kMeetWithin bytes (a run of zeros is all seven-bit symbols, and two cuts of it that
  // start 1 to 6 bits apart stay apart), or the true start does not fit the head room,
  // the rest of the block is coded again from the true state, here, in block order.
  void Join(size_t slot) override {
    Block& block = blocks_[slot];
    char* guessed = block.chars.get() + kHeadRoom;
    char first[2 * kMeetWithin];
    size_t first_count = 0;     // every character of the bytes taken
    size_t before_meeting = 0;  // the true characters before the meeting point
    long true_at = -truth_.PendingBits();
    long guess_at = 0;
    size_t guess_index = 0;
    size_t taken = 0;
    bool met = true_at == 0;
    while (!met && taken < std::min(block.size, kMeetWithin)) {
      char out[2];
      int count = truth_.Take(block.bytes[taken++], out);
      for (int k = 0; k < count; ++k) {
        first[first_count++] = out[k];
        if (met)
          continue;
        true_at += Base95Decoder::Width(out[k]);
        while (guess_at < true_at && guess_index < block.guessed)
          guess_at += Base95Decoder::Width(guessed[guess_index++]);
        met = guess_at == true_at;
        before_meeting = first_count;
      }
    }
    if (met && before_meeting <= guess_index + kHeadRoom) {
      block.first = kHeadRoom + guess_index - before_meeting;
      std::memcpy(block.chars.get() + block.first, first, before_meeting);
      block.end = kHeadRoom + block.guessed;
      truth_ = block.guess;
    } else {
      // The codings did not meet: the rest of the block from the true state.
      std::memcpy(guessed, first, first_count);
      block.first = kHeadRoom;
      block.end =
          kHeadRoom + first_count +
          truth_.TakeMany(block.bytes.get() + taken, block.size - taken, guessed + first_count);
    }
    block.column = column_;
    column_ = (column_ + (block.end - block.first)) % kLineWidth;
  }

  void Complete(size_t slot) override {
    Block& block = blocks_[slot];
    size_t column = block.column;
    block.text_size = WrapLines(block.chars.get() + block.first, block.end - block.first, column,
                                block.text.get());
  }

  std::string_view Text(size_t slot) const {
    return {blocks_[slot].text.get(), blocks_[slot].text_size};
  }
  size_t Bytes(size_t slot) const { return blocks_[slot].size; }

  // The trailer, and the line end after the last characters.
  std::string_view Finish() {
    char trailer[2];
    truth_.Finish(trailer);
    size_t size = WrapLines(trailer, 2, column_, tail_);
    if (column_ > 0) {
      tail_[size++] = '\r';
      tail_[size++] = '\n';
    }
    return {tail_, size};
  }

 private:
  struct Block {
    std::unique_ptr<std::uint8_t[]> bytes;
    size_t size = 0;
    std::unique_ptr<char[]> chars;  // kHeadRoom, then the guessed characters
    Base95Encoder guess;            // the guessed coding's state at the block's end
    size_t guessed = 0;
    size_t first = 0, end = 0;  // the block's true characters, in chars
    size_t column = 0;          // characters on the line where the block begins
    std::unique_ptr<char[]> text;
    size_t text_size = 0;
  };

  const BodyEncoding& encoding_;
  size_t block_size_;
  std::vector<Block> blocks_;
  Base95Encoder truth_;  // the true state after the blocks joined so far
  size_t column_ = 0;
  char tail_[8];
};

}  // namespace

bool EncodeBody(const BodyEncoding& encoding) {
  size_t slots = encoding.workers + 3;
  EncodeJob job(encoding, encoding.workers > 0 ? slots : 1);
  BlockPipeline pipeline(job, slots, encoding.workers);
  size_t slot;
  while (pipeline.Next(slot)) {
    if (!encoding.write(job.Text(slot), job.Bytes(slot)))
      return false;
  }
  pipeline.Stop();
  return encoding.write(job.Finish(), 0);
}

}  // namespace z3k
