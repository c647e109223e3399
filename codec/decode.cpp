// DecodeFile: an encoded text back into the file it carries. Mail may have put up to
// nine foreign lines ahead of the header, and may have rewrapped the body; the count on
// the end line is the check against lost or added characters.

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "codec/base95.h"
#include "codec/line_buffer.h"
#include "codec/names.h"
#include "codec/operations.h"
#include "codec/output_file.h"
#include "platform/dos_path.h"
#include "platform/station_lock.h"

namespace z3k {
namespace {

constexpr std::string_view kHeaderStart = "(VORBANIX - [";
constexpr std::string_view kEndStart = "(VORBANIX - END";
constexpr int kHeaderSearchLines = 11;  // the header must be among the first 10
constexpr std::int64_t kCountLimit = 999'999'999'999'999;

// The name field of a header: after the first "[" up to the next blank. Only its last
// component is kept, so that the file is always created inside the output directory.
std::string HeaderNameField(std::string_view header) {
  std::string_view field = header.substr(header.find('[') + 1);
  field = field.substr(0, field.find(' '));
  return std::string(platform::BaseName(field));
}

// The number between the first "<" and the next ">"; 0 when there is none or it cannot
// be read.
std::int64_t CountField(std::string_view end_line) {
  WholeNumber number = ReadWholeNumber(BracketedField(end_line), kCountLimit);
  return number.ok ? number.value : 0;
}

// Feeds the body to the decoder two characters late: the last two characters of the
// body are the trailer, and which they are is only known when the end line comes. The
// characters are staged across lines, so that the decoder gets whole groups of sixteen.
class HeldBackDecoder {
 public:
  // Room that Take or Drain may need in `out`.
  static constexpr size_t kRoom = LineBuffer::kWidth + 32;
  static constexpr size_t kGroup = 16;  // the characters that the decoder takes at once

  HeldBackDecoder() { decoder_.Start(); }

  // Takes the characters of one body line and writes the bytes that are ready; returns
  // how many. Whole groups are decoded where they stand in the line; only the staged
  // characters and the line's tail are copied.
  size_t Take(std::string_view line, std::uint8_t* out) {
    const char* chars = line.data();
    size_t size = line.size();
    size_t written = 0;
    if (pending_size_ + size >= 18 + kGroup) {
      // Fill the staged characters up to a whole group, then decode straight from the
      // line, keeping its last 2 to 17 characters back.
      size_t fill = kGroup - pending_size_ % kGroup;
      std::memcpy(pending_.data() + pending_size_, chars, fill);
      written = decoder_.TakeMany(pending_.data(), pending_size_ + fill, out);
      chars += fill;
      size -= fill;
      size_t direct = (size - 2) & ~(kGroup - 1);
      written += decoder_.TakeMany(chars, direct, out + written);
      chars += direct;
      size -= direct;
      pending_size_ = 0;
    }
    std::memcpy(pending_.data() + pending_size_, chars, size);
    pending_size_ += size;
    if (pending_size_ >= 18)
      written += DecodeFirst((pending_size_ - 2) & ~(kGroup - 1), out + written);
    return written;
  }

  // Decodes everything but the last two characters taken.
  size_t Drain(std::uint8_t* out) {
    return pending_size_ > 2 ? DecodeFirst(pending_size_ - 2, out) : 0;
  }

  // Finishes with the two characters held back (after Drain).
  Base95Decoder::Trailer Finish(std::uint8_t& byte) {
    return decoder_.Finish(pending_[0], pending_[1], byte);
  }

 private:
  size_t DecodeFirst(size_t count, std::uint8_t* out) {
    size_t written = decoder_.TakeMany(pending_.data(), count, out);
    pending_size_ -= count;
    std::memmove(pending_.data(), pending_.data() + count, pending_size_);
    return written;
  }

  Base95Decoder decoder_;
  std::array<char, LineBuffer::kWidth + 32> pending_{};  // at most 17 held over, and a line
  size_t pending_size_ = 0;
};

// Collects decoded bytes, so that the output is written in large pieces.
class ByteBuffer {
 public:
  static constexpr size_t kFlushAt = 64 * 1024;

  explicit ByteBuffer(OutputFile& output)
      : output_(output), bytes_(kFlushAt + 2 * HeldBackDecoder::kRoom) {}

  std::uint8_t* end() { return bytes_.data() + used_; }
  void Grow(size_t size) {
    used_ += size;
    if (used_ >= kFlushAt)
      Flush();
  }
  void Flush() {
    output_.Write(std::string_view(reinterpret_cast<const char*>(bytes_.data()), used_));
    used_ = 0;
  }

 private:
  OutputFile& output_;
  std::vector<std::uint8_t> bytes_;
  size_t used_ = 0;
};

}  // namespace

int DecodeFile(RunState& state, Ui& ui) {
  state.usage_on_error = false;
  if (!HasDot(state.input_name))
    state.input_name += ".Z3K";
  const std::string input_path = state.input_dir + state.input_name;
  LineBuffer text;
  if (!text.Open(FilePath(state.input_dir, state.input_name))) {
    ui.ShowMessage(MsgKind::kMsgError, "Error - \"" + input_path + "\" not found");
    return 1;
  }
  const std::uint64_t step = RoundedQuotient(text.size(), 75);

  std::string_view line = text.ReadLine();
  int lines_read = 1;
  while (!text.AtEnd() && !StartsWith(line, kHeaderStart) && lines_read < kHeaderSearchLines) {
    line = text.ReadLine();
    ++lines_read;
  }
  if (text.AtEnd()) {
    text.Close();
    ui.ShowMessage(MsgKind::kMsgError, "EOF found before header line");
    return 1;
  }
  if (lines_read == kHeaderSearchLines) {
    text.Close();
    ui.ShowMessage(MsgKind::kMsgError, "Header line not found within the first 10 lines");
    return 1;
  }

  state.output_name = HeaderNameField(line);
  // Two runs that write the same output write it one after the other, never into each
  // other: the second then finds the first one's file and asks before replacing it.
  // The menu tells of the wait on its screen, the command line on standard error.
  platform::StationLock output_lock;
  const platform::StationLock::Notice waiting = [&ui](std::string_view notice) {
    if (ui.IsMenu())
      ui.ShowMessage(MsgKind::kMsgNote, notice);
    else
      platform::TellOnStandardError(notice);
  };
  // A name from the text that is no plain file name is refused below; no lock is made for it.
  if (IsCreatableName(state.output_name) &&
      !output_lock.Take(FilePath(state.output_dir, state.output_name), waiting)) {
    text.Close();
    ui.ShowMessage(MsgKind::kMsgError, output_lock.Failure());
    return 1;
  }
  if (!ConfirmOverwrite(state, ui))
    return 1;
  const std::string output_path = state.output_dir + state.output_name;
  OutputFile output;
  if (!IsCreatableName(state.output_name) ||
      !output.Create(FilePath(state.output_dir, state.output_name))) {
    ui.ShowMessage(MsgKind::kMsgError, "Error creating \"" + output_path + "\"");
    return 1;
  }
  ui.ShowMessage(MsgKind::kMsgNote, "Decoding : " + state.input_name + " --> " + state.output_name);

  ProgressScope progress(ui, ProgressKind::kBytes);
  ByteBuffer decoded(output);
  auto fail = [&](const std::string& message) {
    decoded.Flush();
    output.Abandon();
    text.Close();
    ui.EndLine();
    ui.ShowMessage(MsgKind::kMsgError, message);
    return 1;
  };
  const std::string write_error = "Error Writing to \"" + output_path + "\"";

  // Every character read counts 1, every line read after the first body line 2 (the end
  // line included): for a text as the encoder wrote it, the count on the end line.
  ProgressCounter counter(ui, step);
  HeldBackDecoder decoder;
  std::uint64_t count = 0;
  std::uint64_t characters = 0;
  line = text.ReadLine();
  if (line.empty()) {
    // An empty first body line is passed over; no encoder writes one.
    line = text.ReadLine();
    count += 2;
  }
  while (!StartsWith(line, kEndStart)) {
    if (line.empty()) {
      counter.Add(1);
      decoded.Grow(decoder.Drain(decoded.end()));
      return fail("\"(VORBANIX - END. . .\" not found");
    }
    counter.Add(line.size());
    count += line.size() + 2;
    characters += line.size();
    decoded.Grow(decoder.Take(line, decoded.end()));
    if (!output.ok())
      return fail(write_error);
    line = text.ReadLine();
  }

  counter.Add(1);
  decoded.Grow(decoder.Drain(decoded.end()));
  std::int64_t expected = CountField(line);
  if (expected == 0) {
    ui.EndLine();
    ui.ShowWarning(ui.IsMenu() ? "WARNING Character Count Missing"
                               : "WARNING - Character Count Missing");
  } else if (static_cast<std::uint64_t>(expected) != count) {
    // On the command line this ends the run, and the bytes decoded so far stay in a new
    // output file; the menu goes on to the end.
    decoded.Flush();
    ui.EndLine();
    ui.ShowMessage(MsgKind::kMsgError, "Character Count Error in : \"" + input_path + "\"");
  }
  if (characters < 2)
    return fail("Not enough byte in input file");
  std::uint8_t last_byte;
  switch (decoder.Finish(last_byte)) {
    case Base95Decoder::Trailer::kMalformed:
      return fail("Encoding Error in \"" + input_path + "\" - Z3K format incorrect");
    case Base95Decoder::Trailer::kByte:
      *decoded.end() = last_byte;
      decoded.Grow(1);
      break;
    case Base95Decoder::Trailer::kNoByte:
      break;
  }
  decoded.Flush();
  text.Close();
  if (!output.Finish())
    return fail(write_error);
  ui.EndLine();
  ui.ShowMessage(MsgKind::kMsgNote, "Decode finished");
  return 0;
}

}  // namespace z3k
