// SplitFile and CombinePieces: an encoded text cut into numbered pieces that fit a mail
// message, and joined again. A piece is a run of whole lines of the encoded text between
// its own header and an end line with the 16-bit sum of the lines' lengths:
//
//   (Z3KSPLIT - [NAME.Z3K : mm/dd/yy] 001 of 003)
//   lines of the encoded text, 14 to a kilobyte
//   (Z3KSPLIT - END [NAME.Z3K : mm/dd/yy] 001 of 003) <sum>

#include <cstdint>
#include <limits>
#include <string>

#include "codec/line_buffer.h"
#include "codec/names.h"
#include "codec/operations.h"
#include "codec/output_file.h"
#include "platform/clock.h"
#include "platform/dir_search.h"
#include "platform/dos_path.h"
#include "platform/station_lock.h"

namespace z3k {
namespace {

constexpr std::string_view kPieceHeaderStart = "(Z3KSPLIT - [";
constexpr std::string_view kPieceEndStart = "(Z3KSPLIT - END [";
constexpr std::string_view kHeaderNotFound = " Z3KSPLIT header not found within first 10 lines ";
constexpr std::int64_t kLinesPerKilobyte = 14;  // 14 full lines of 73 bytes make 1022
constexpr std::int64_t kMaxPieces = 999;        // three-digit numbers and extensions
// The first piece's header must be among its first 10 lines; a later piece is read for
// one line more before its header is given up.
constexpr int kFirstHeaderSearchLines = 10;
constexpr int kLaterHeaderSearchLines = 11;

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

enum class HeaderSearch { kFound, kNotInFirstLines, kPieceEnded };

// Reads up to the piece header, which must be among the first `lines` lines.
HeaderSearch SearchPieceHeader(LineBuffer& piece, int lines) {
  for (int i = 0; i < lines; ++i) {
    if (piece.AtEnd())
      return HeaderSearch::kPieceEnded;
    if (StartsWith(piece.ReadLine(), kPieceHeaderStart))
      return HeaderSearch::kFound;
  }
  return HeaderSearch::kNotInFirstLines;
}

// The name of a piece header: after the first "[" up to the blank before the ":" of the
// date, only its last component (the combined file is always created in the output
// directory). A name written with its drive ("C:\X\NEW.Z3K : ...") holds a ":" of its
// own, so the end of the name is the first " :", else the first blank.
std::string PieceNameField(std::string_view header) {
  std::string_view field = header.substr(header.find('[') + 1);
  size_t end = field.find(" :");
  if (end == std::string_view::npos)
    end = field.find(' ');
  return std::string(platform::BaseName(field.substr(0, end)));
}

// The piece total: the three characters before the header's closing ")". False when they
// do not hold a number from 1 to 999.
bool PieceTotal(std::string_view header, std::string& total_text, std::int64_t& total) {
  size_t close = header.rfind(')');
  if (close == std::string_view::npos || close < 3)
    return false;
  total_text = std::string(header.substr(close - 3, 3));
  WholeNumber number = ReadWholeNumber(total_text, kMaxPieces);
  total = number.value;
  return number.ok && total >= 1;
}

// The sum on a piece end line, as the 16-bit number it was written from; 0 when missing.
std::int16_t PieceSum(std::string_view end_line) {
  WholeNumber number =
      ReadWholeNumber(BracketedField(end_line), std::numeric_limits<std::int32_t>::max());
  return number.ok ? static_cast<std::int16_t>(number.value) : std::int16_t{0};
}

std::int16_t AddLength(std::int16_t sum, size_t length) {
  return static_cast<std::int16_t>(sum + static_cast<std::int64_t>(length));
}

}  // namespace

Result SplitFile(RunState& state, Ui& ui) {
  state.date_text = DateText(platform::Now());
  if (!HasDot(state.input_name))
    state.input_name += ".Z3K";
  const std::string input_path = state.input_dir + state.input_name;
  const std::string not_found = "\"" + input_path + "\" not found";
  std::uint64_t bytes;
  {
    platform::ByteReader probe;
    if (!probe.Open(FilePath(state.input_dir, state.input_name))) {
      return Result::Failed(not_found);
    }
    bytes = probe.Size();
  }
  const std::string name = HeaderName(state.input_name);
  if (name.size() > kMaxHeaderName) {
    return Result::Failed("Error - name \"" + name + "\" is longer than " +
                          std::to_string(kMaxHeaderName) + " characters");
  }

  std::string size_text =
      state.size_given ? state.size_text : ui.AskSplitSize(RoundedQuotient(bytes, 1024));
  if (size_text.empty())
    return Result::Declined();
  std::int64_t size;
  if (!ReadSplitSize(size_text, size)) {
    return Result::Failed("Invalid Character in Size");
  }

  LineBuffer text;
  if (!text.Open(FilePath(state.input_dir, state.input_name))) {
    return Result::Failed(not_found);
  }
  ui.ShowMessage(MsgKind::kMsgNote, "Split : Calculating for " + state.input_name);
  std::int64_t lines = 0;
  while (!text.AtEnd()) {
    text.ReadLine();
    ++lines;
  }
  if (!text.Rewind()) {
    return Result::Failed(not_found);
  }
  const std::int64_t per_piece = size * kLinesPerKilobyte;
  const std::int64_t total = std::max<std::int64_t>(1, (lines + per_piece - 1) / per_piece);
  if (total > kMaxPieces) {
    text.Close();
    return Result::Failed("Error - " + std::to_string(total) + " pieces of " + size_text +
                          " K needed, at most " + std::to_string(kMaxPieces) +
                          ": choose a larger split size");
  }

  const std::string base(NameBase(state.input_name));
  state.output_name = base;
  // Two runs that split into pieces of the same name write them one after the other,
  // never into each other.
  platform::StationLock output_lock;
  if (!output_lock.Take(FilePath(state.output_dir, base), WaitNotice(ui))) {
    text.Close();
    return Result::Failed(output_lock.Failure());
  }
  ProgressScope progress(ui, ProgressKind::kPieces);
  ProgressCounter counter(ui, RoundedQuotient(bytes, 75));
  const std::string write_error = "Error Writing to \"" + state.output_dir + base + "\"";
  for (std::int64_t number = 1;; ++number) {
    const std::string piece_name = base + "." + ThreeDigits(number);
    ui.ShowMessage(MsgKind::kMsgNote, "Split [" + state.input_name + "] : Creating " + piece_name +
                                          " of " + ThreeDigits(total) + " (" + size_text + " K)");
    const std::string stamp = PieceStamp(name, state.date_text, number, total);
    OutputFile piece;
    if (!piece.Create(FilePath(state.output_dir, piece_name))) {
      text.Close();
      return Result::Failed(write_error);
    }
    piece.WriteLine("(Z3KSPLIT - [" + stamp);
    std::int16_t sum = 0;
    for (std::int64_t copied = 0; copied < per_piece && !text.AtEnd(); ++copied) {
      std::string_view line = text.ReadLine();
      piece.WriteLine(line);
      sum = AddLength(sum, line.size());
      counter.AddOnce(70);
    }
    piece.WriteLine("(Z3KSPLIT - END [" + stamp + " <" + std::to_string(sum) + ">");
    if (!piece.Finish()) {
      text.Close();
      return Result::Failed(write_error);
    }
    if (text.AtEnd()) {
      text.Close();
      ui.EndLine();
      ui.ShowMessage(MsgKind::kMsgNote, "Split finished");
      return Result::Done();
    }
  }
}

Result CombinePieces(RunState& state, Ui& ui) {
  if (HasDot(state.input_name))
    state.input_name = std::string(NameBase(state.input_name));
  const std::string base = state.input_name;
  auto piece_name = [&](std::int64_t number) { return base + "." + ThreeDigits(number); };
  auto cant_find = [&](std::int64_t number) {
    return "Can't find \"" + state.input_dir + piece_name(number) + "\"";
  };

  LineBuffer piece;
  if (!piece.Open(FilePath(state.input_dir, piece_name(1)))) {
    return Result::Failed(cant_find(1));
  }
  if (SearchPieceHeader(piece, kFirstHeaderSearchLines) != HeaderSearch::kFound) {
    piece.Close();
    return Result::Failed(std::string(kHeaderNotFound));
  }
  const std::string header(piece.line());
  state.output_name = PieceNameField(header);
  std::string total_text;
  std::int64_t total;
  // Without a readable total the combine would stop after the first piece and call the
  // result finished.
  if (!PieceTotal(header, total_text, total)) {
    piece.Close();
    return Result::Failed("Invalid Z3KSPLIT header in \"" + state.input_dir + piece_name(1) +
                          "\"");
  }
  // Two runs that write the same output write it one after the other, never into each
  // other: the second then finds the first one's file and asks before replacing it.
  platform::StationLock output_lock;
  // A name from the text that is no plain file name is refused below; no lock is made for it.
  if (IsCreatableName(state.output_name) &&
      !output_lock.Take(FilePath(state.output_dir, state.output_name), WaitNotice(ui))) {
    piece.Close();
    return Result::Failed(output_lock.Failure());
  }
  if (!ConfirmOverwrite(state, ui))
    return Result::Declined();
  ui.ShowMessage(MsgKind::kMsgNote, "Combine : Calculating for " + state.input_dir + base);

  // The estimate needs the last piece; without it the combine could not finish anyway,
  // so it stops here, before anything is written.
  platform::DirEntry first, last;
  if (!platform::StatEntry(FilePath(state.input_dir, piece_name(total)), last)) {
    piece.Close();
    return Result::Failed(cant_find(total));
  }
  if (!platform::StatEntry(FilePath(state.input_dir, piece_name(1)), first))
    first.size = 0;
  const std::uint64_t estimate = first.size * static_cast<std::uint64_t>(total - 1) + last.size;

  const std::string output_path = state.output_dir + state.output_name;
  OutputFile output;
  if (!IsCreatableName(state.output_name) ||
      !output.Create(FilePath(state.output_dir, state.output_name))) {
    piece.Close();
    return Result::Failed("Error creating  \"" + output_path + "\"");
  }
  ProgressScope progress(ui, ProgressKind::kPieces);
  ProgressCounter counter(ui, RoundedQuotient(estimate, 80));
  auto fail = [&](const std::string& message) {
    output.Abandon();
    piece.Close();
    return Result::Failed(message);
  };
  const std::string write_error = "Error Writing to \"" + output_path + "\"";

  for (std::int64_t number = 1;;) {
    ui.ShowMessage(MsgKind::kMsgNote, "Combine [" + state.output_name + "] : Combining " +
                                          piece_name(number) + " of " + total_text);
    std::int16_t sum = 0;
    std::string_view line = piece.ReadLine();
    while (!StartsWith(line, kPieceEndStart)) {
      if (piece.AtEnd())
        return fail("Z3KSPLIT End line not encounted before EOF");
      output.WriteLine(line);
      if (!output.ok())
        return fail(write_error);
      sum = AddLength(sum, line.size());
      counter.AddOnce(line.size());
      line = piece.ReadLine();
    }
    const std::int16_t expected = PieceSum(line);
    piece.Close();
    if (expected == 0) {
      ui.ShowWarning(Warning::kPieceCountMissing);
      ui.EndLine();
    } else if (expected != sum) {
      ui.EndLine();
      return fail("ERROR - Character Count Error in : \"" + state.input_dir + piece_name(number) +
                  "\"");
    }
    if (++number > total) {
      if (!output.Finish())
        return fail(write_error);
      ui.EndLine();
      ui.ShowMessage(MsgKind::kMsgNote, "Combine finished");
      return Result::Done();
    }
    if (!piece.Open(FilePath(state.input_dir, piece_name(number))))
      return fail(cant_find(number));
    // A piece that ends before its header runs into the end-line error above.
    if (SearchPieceHeader(piece, kLaterHeaderSearchLines) == HeaderSearch::kNotInFirstLines) {
      return fail(std::string(kHeaderNotFound));
    }
  }
}

}  // namespace z3k
