// SplitFile: an encoded text cut into numbered pieces that fit a mail message (joined
// again by CombinePieces, in combine.cpp). A piece is a run of whole lines of the text between
// its own header and an end line with the 16-bit sum of the lines' lengths:
//
//   (Z3KSPLIT - [NAME.Z3K : mm/dd/yy] 001 of 003)
//   lines of the encoded text, 14 to a kilobyte
//   (Z3KSPLIT - END [NAME.Z3K : mm/dd/yy] 001 of 003) <sum>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/dos_path.h"
#include "platform/station_lock.h"
#include "z3k/line_buffer.h"
#include "z3k/line_fields.h"
#include "z3k/line_rule.h"
#include "z3k/names.h"
#include "z3k/numbers.h"
#include "z3k/operations.h"
#include "z3k/output_file.h"

namespace z3k {
namespace {

constexpr std::int64_t kLinesPerKilobyte = 14;  // 14 full lines of 73 bytes make 1022

// The size as typed: a whole number, or the part before a "." ("12.5" is 12); 0 or less
// is 1. False for any other character.
bool ReadSplitSize(std::string& size_text, std::int64_t& size) {
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  WholeNumber number = ReadWholeNumber(size_text, kLimit);
  if (number.ok) {
    size = number.value;
  } else if (number.stop < size_text.size() && size_text[number.stop] == '.') {
    size_text.resize(number.stop);
    WholeNumber before = ReadWholeNumber(size_text, kLimit);
    size = before.ok ? before.value : 0;
  } else {
    return false;
  }
  if (size <= 0) {
    size = 1;
    size_text = "1";
  }
  return true;
}

std::string PieceStamp(std::string_view name, std::string_view date, std::int64_t number,
                       std::int64_t total) {
  return std::string(name) + " : " + std::string(date) + "] " + ThreeDigits(number) + " of " +
         ThreeDigits(total) + ")";
}

std::int16_t AddLength(std::int16_t sum, size_t length) {
  return static_cast<std::int16_t>(sum + static_cast<std::int64_t>(length));
}

// The size of the file at `dos_path`; false when it cannot be opened.
bool InputSize(const std::string& dos_path, std::uint64_t& bytes) {
  platform::ByteReader probe;
  if (!probe.Open(dos_path))
    return false;
  bytes = probe.Size();
  return true;
}

// The split size in kilobytes, from the command line or else asked for, and its text as
// the notes show it.
Result ChooseSplitSize(const RunState& state, Ui& ui, std::uint64_t bytes, std::string& size_text,
                       std::int64_t& size) {
  size_text = state.size_given ? state.size_text : ui.AskSplitSize(RoundedQuotient(bytes, 1024));
  if (size_text.empty())
    return Result::Declined();
  if (!ReadSplitSize(size_text, size))
    return Result::Failed("Invalid Character in Size");
  return Result::Done();
}

// What one split works on: the encoded text, the name that the piece headers carry, the
// base of the piece names, and how the text is cut.
struct SplitJob {
  LineBuffer text;
  // The output directory, listed once: every piece is a new name there, and a listing for
  // each of hundreds of pieces would cost more than the copying.
  std::optional<platform::DirectoryNames> output_names;
  std::string name;
  std::string base;
  std::string size_text;
  std::int64_t per_piece = 0;  // lines of the text in each piece
  std::int64_t total = 0;
  std::vector<std::string> message_ends;  // warnings of lines a BBS may cut a piece at
};

// The line feeds in `size` bytes. Counted in runs short enough for a byte counter, which
// the compiler turns into vector code.
std::int64_t CountLineFeeds(const char* data, size_t size) {
  constexpr size_t kRun = 255;
  std::int64_t count = 0;
  while (size > 0) {
    size_t run = std::min(size, kRun);
    std::uint8_t in_run = 0;
    for (size_t i = 0; i < run; ++i) in_run += data[i] == '\n' ? 1 : 0;
    count += in_run;
    data += run;
    size -= run;
  }
  return count;
}

// The lines that the text holds, as ReadLine would read them one by one until AtEnd:
// every line feed before the first Ctrl-Z ends one, and anything after the last of them
// is one more. Counted in blocks rather than read line by line: the text is read twice,
// and this first time only its line feeds count.
std::int64_t CountLines(platform::ByteReader& text) {
  constexpr size_t kBlock = 128 * 1024;
  constexpr char kCtrlZ = 0x1a;
  std::unique_ptr<char[]> block(new char[kBlock]);
  std::int64_t lines = 0;
  bool open_line = false;  // characters after the last line feed
  while (size_t got = text.Read(block.get(), kBlock)) {
    const void* ctrl_z = std::memchr(block.get(), kCtrlZ, got);
    size_t text_size =
        ctrl_z ? static_cast<size_t>(static_cast<const char*>(ctrl_z) - block.get()) : got;
    if (text_size > 0) {
      lines += CountLineFeeds(block.get(), text_size);
      open_line = block[text_size - 1] != '\n';
    }
    if (ctrl_z)
      break;
  }
  return lines + (open_line ? 1 : 0);
}

// Counts the lines of the text (read as bytes, apart from the reader that copies its
// lines) and works out how many pieces of `size` kilobytes it makes.
Result PlanPieces(SplitJob& job, const std::string& input_file, std::int64_t size,
                  const Result& not_found) {
  platform::ByteReader bytes;
  if (!bytes.Open(input_file))
    return not_found;
  const std::int64_t lines = CountLines(bytes);
  bytes.Close();
  job.per_piece = size * kLinesPerKilobyte;
  job.total = std::max<std::int64_t>(1, (lines + job.per_piece - 1) / job.per_piece);
  if (job.total > kMaxPieces) {
    return Result::Failed("Error - " + std::to_string(job.total) + " pieces of " + job.size_text +
                          " K needed, at most " + std::to_string(kMaxPieces) +
                          ": choose a larger split size");
  }
  return Result::Done();
}

// Writes piece `number`: its header, the next lines of the text, and the end line with
// the sum of their lengths. False when the piece cannot be created or written.
bool WritePiece(SplitJob& job, const RunState& state, ProgressCounter& counter,
                std::int64_t number) {
  const std::string stamp = PieceStamp(job.name, state.date_text, number, job.total);
  const std::string piece_name = job.base + "." + ThreeDigits(number);
  OutputFile piece;
  if (!piece.Create(job.output_names->ok() ? job.output_names->PathOf(piece_name).string()
                                           : FilePath(state.output_dir, piece_name)))
    return false;
  piece.WriteLine(std::string(kPieceHeaderStart) + stamp);
  std::int16_t sum = 0;
  for (std::int64_t copied = 0; copied < job.per_piece && !job.text.AtEnd(); ++copied) {
    std::string_view line = job.text.ReadLine();
    piece.WriteLine(line);
    if (LooksLikeMessageEnd(line))
      job.message_ends.push_back(MessageEndWarning(job.base, number, copied + 2));
    sum = AddLength(sum, line.size());
    counter.AddOnce(70);
  }
  piece.WriteLine(std::string(kPieceEndStart) + stamp + " <" + std::to_string(sum) + ">");
  return piece.Finish();
}

Result WritePieces(SplitJob& job, const RunState& state, Ui& ui, std::uint64_t bytes) {
  ProgressScope progress(ui, ProgressKind::kPieces);
  ProgressCounter counter(ui, RoundedQuotient(bytes, 75));
  for (std::int64_t number = 1;; ++number) {
    ui.ShowMessage(MsgKind::kMsgNote, "Split [" + state.input_name + "] : Creating " + job.base +
                                          "." + ThreeDigits(number) + " of " +
                                          ThreeDigits(job.total) + " (" + job.size_text + " K)");
    if (!WritePiece(job, state, counter, number))
      return Result::Failed("Error Writing to \"" + state.output_dir + job.base + "\"");
    for (const std::string& warning : job.message_ends) ui.ShowNotice(warning);
    job.message_ends.clear();
    if (job.text.AtEnd()) {
      ui.EndLine();
      ui.ShowMessage(MsgKind::kMsgNote, "Split finished");
      return Result::Done();
    }
  }
}

}  // namespace

Result SplitFile(RunState& state, Ui& ui) {
  state.date_text = DateText(platform::Now());
  if (!HasDot(state.input_name))
    state.input_name += ".Z3K";
  const std::string input_file = FilePath(state.input_dir, state.input_name);
  const Result not_found =
      Result::Failed("\"" + state.input_dir + state.input_name + "\" not found");
  std::uint64_t bytes = 0;
  if (!InputSize(input_file, bytes))
    return not_found;
  SplitJob job;
  job.name = HeaderName(state.input_name);
  if (Result checked = CheckHeaderName(job.name); !checked.done())
    return checked;
  std::int64_t size = 0;
  if (Result chosen = ChooseSplitSize(state, ui, bytes, job.size_text, size); !chosen.done())
    return chosen;

  if (!job.text.Open(input_file))
    return not_found;
  ui.ShowMessage(MsgKind::kMsgNote, "Split : Calculating for " + state.input_name);
  if (Result planned = PlanPieces(job, input_file, size, not_found); !planned.done())
    return planned;

  job.base = std::string(NameBase(state.input_name));
  state.output_name = job.base;
  platform::StationLock output_lock;
  if (Result locked = LockOutput(FilePath(state.output_dir, job.base), ui, output_lock);
      !locked.done())
    return locked;
  job.output_names.emplace(state.output_dir);
  return WritePieces(job, state, ui, bytes);
}

}  // namespace z3k
