// CombinePieces: the pieces of a split joined into the encoded text again, from the
// piece files NAME.001, NAME.002, ... or from capture files that hold the pieces as
// they arrived by mail: in any order, with mail headers and other lines between them, a
// piece perhaps twice. Each piece's sum is checked; a piece whose lines lost their
// trailing blanks on the way gets them back where its sum says exactly how many went.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/dir_search.h"
#include "platform/dos_path.h"
#include "platform/file_names.h"
#include "platform/station_lock.h"
#include "z3k/line_fields.h"
#include "z3k/line_rule.h"
#include "z3k/mail_text.h"
#include "z3k/names.h"
#include "z3k/numbers.h"
#include "z3k/operations.h"
#include "z3k/output_file.h"

namespace z3k {
namespace {

constexpr std::string_view kHeaderNotFound = " Z3KSPLIT header not found within first 10 lines ";
constexpr std::string_view kNoEndLine = "Z3KSPLIT End line not encounted before EOF";
// The first piece's header must be among its first 10 lines; a later piece is read for
// one line more before its header is given up.
constexpr int kFirstHeaderSearchLines = 10;
constexpr int kLaterHeaderSearchLines = 11;
constexpr size_t kPiecesNamed = 30;  // in a note of repaired pieces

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

// The split a piece header belongs to: all between its "[" and "]" (the text's name and
// the day of splitting) and the total. The pieces of one split share them; a piece of
// another split of a text of the same name (another size, another day) has lines of its
// own under the same piece numbers.
std::string SplitOf(std::string_view header) {
  const size_t open = header.find('[');
  const size_t close = header.find(']', open);
  std::string total_text;
  std::int64_t total = 0;
  PieceTotal(header, total_text, total);
  const std::string_view names =
      close == std::string_view::npos ? header.substr(open) : header.substr(open, close - open);
  return std::string(names) + "]" + total_text;
}

// The piece number: the word before the header's last " of "; 0 when there is none.
std::int64_t PieceNumber(std::string_view header) {
  size_t of = header.rfind(" of ");
  if (of == std::string_view::npos || of == 0)
    return 0;
  size_t start = header.rfind(' ', of - 1);
  start = start == std::string_view::npos ? 0 : start + 1;
  WholeNumber number = ReadWholeNumber(header.substr(start, of - start), kMaxPieces);
  return number.ok ? number.value : 0;
}

// The sum on a piece end line, as the 16-bit number it was written from; 0 when missing.
std::int16_t PieceSum(std::string_view end_line) {
  WholeNumber number =
      ReadWholeNumber(BracketedField(end_line), std::numeric_limits<std::int32_t>::max());
  return number.ok ? static_cast<std::int16_t>(number.value) : std::int16_t{0};
}

// Tells the lines of a piece apart: the body lines of the encoded text, which the line
// rule covers, from the lines around them (the text's header and what stands before it
// in the first piece, its end line and what follows).
class PieceLines {
 public:
  explicit PieceLines(bool first_piece) : in_body_(!first_piece) {}

  // True when `line` is a body line of the text.
  bool TakeLine(std::string_view line) {
    if (after_text_)
      return false;
    if (StartsWith(line, kTextHeaderStart) && !in_body_) {
      in_body_ = true;
      return false;
    }
    if (in_body_ && StartsWith(line, kTextEndStart)) {
      in_body_ = false;
      after_text_ = true;
      text_ended_ = true;
      return false;
    }
    return in_body_;
  }
  bool text_ended() const { return text_ended_; }

 private:
  bool in_body_;
  bool after_text_ = false;
  bool text_ended_ = false;
};

// One piece as it was read, from the line after its header up to its end line.
struct PieceScan {
  enum class End { kEndLine, kTextEnded, kNextHeader };
  End end = End::kTextEnded;
  std::int64_t number = 0;
  std::uint64_t header_line = 0;
  std::uint64_t body_offset = 0;  // where the line after the header begins
  std::uint64_t end_line = 0;     // the line where the piece ended
  std::uint64_t end_offset = 0;   // where that line begins
  std::int16_t sum = 0;           // of the lines read
  std::uint64_t characters = 0;   // in the lines read
  bool as_written = true;         // every line ended with CR LF and none was cut
  std::int16_t expected = 0;      // on the end line; 0 when missing
  LineRuleCheck rule{static_cast<std::int64_t>(kBodyLineWidth)};
  // The same lines with the last taken for the text's last line, which it is when the
  // next piece begins with the text's end line (`text_ends_next`).
  LineRuleCheck rule_to_text_end{static_cast<std::int64_t>(kBodyLineWidth)};
  bool text_ends_next = false;
  bool begins_with_text_end = false;  // the line after the piece header is the text's end line
  BlankRepair repair;
  std::int64_t restored = 0;        // the characters that the repair puts back
  std::vector<std::string> damage;  // where the lines break the rule, when not repaired

  bool count_missing() const { return end == End::kEndLine && expected == 0; }
  bool agrees() const { return end == End::kEndLine && (expected == 0 || expected == sum); }
  bool usable() const { return agrees() || repair.restore; }
  std::int64_t missing() const { return static_cast<std::int16_t>(expected - sum); }
  // A repair that only a stripping hop explains: more than one blank went.
  bool proves_stripping() const { return !agrees() && repair.restore && restored > 1; }
  // One blank short on a line that a hop would strip: a stripped blank or a character
  // lost. Two pieces so are taken for a hop that strips; two characters lost in two
  // pieces would be a rarer chance.
  bool looks_stripped() const {
    return end == End::kEndLine && !agrees() && missing() == 1 && body_rule().Plan(1, true).restore;
  }
  const LineRuleCheck& body_rule() const { return text_ends_next ? rule_to_text_end : rule; }

  // Decides on the repair of a piece whose sum disagrees; `file` as messages show it.
  void PlanRepair(bool hop_strips, const std::string& file) {
    if (end != End::kEndLine || agrees())
      return;
    // The sum is kept in 16 bits: the lines may miss more than missing() by a multiple of
    // 65536 (a piece of many lines of blanks, stripped), and the line rule tells which.
    // No two of these differ by less than a line's room, so at most one can be planned.
    const LineRuleCheck& lines = body_rule();
    const auto most =
        static_cast<std::int64_t>(kBodyLineWidth * (lines.last_seen() - lines.first_line() + 2));
    repair = BlankRepair{};
    for (std::int64_t lost = missing(); lost <= most && !repair.restore;
         lost += std::int64_t{1} << 16) {
      if (lost > 0)
        repair = lines.Plan(lost, hop_strips);
      restored = lost;
    }
    damage.clear();
    if (!repair.restore)
      damage = body_rule().Describe(missing(), file);
  }
};

std::int16_t AddLength(std::int16_t sum, size_t length) {
  return static_cast<std::int16_t>(sum + static_cast<std::int64_t>(length));
}

// Reads a piece whose header was the line just read, up to its end line, and adds up its
// sum. A new piece header before the end line ends the piece too: the piece was cut short
// in a capture, and the header is the line in hand. Only a piece whose sum disagrees is
// read again for the line rule, which takes longer.
void ReadPieceLines(MailText& text, PieceScan& scan, bool check_rule) {
  PieceLines lines(scan.number == 1);
  scan.sum = 0;
  scan.characters = 0;
  scan.as_written = true;
  while (true) {
    if (text.AtEnd()) {
      scan.end = PieceScan::End::kTextEnded;
      scan.end_line = text.line_number();
      return;
    }
    scan.end_offset = text.offset();
    std::string_view line = text.ReadLine();
    if (scan.end_offset == scan.body_offset)
      scan.begins_with_text_end = StartsWith(line, kTextEndStart);
    if (StartsWith(line, kPieceEndStart)) {
      scan.end = PieceScan::End::kEndLine;
      scan.expected = PieceSum(line);
      break;
    }
    if (StartsWith(line, kPieceHeaderStart)) {
      scan.end = PieceScan::End::kNextHeader;
      scan.end_line = text.line_number();
      return;
    }
    scan.sum = AddLength(scan.sum, line.size());
    scan.characters += line.size();
    scan.as_written = scan.as_written && text.LineAsWritten();
    if (check_rule && lines.TakeLine(line))
      scan.rule.Add(line, text.line_number());
  }
  scan.end_line = text.line_number();
  if (!check_rule)
    return;
  if (lines.text_ended()) {
    scan.rule.EndAtEndLine();
    return;
  }
  scan.rule_to_text_end = scan.rule;
  scan.rule_to_text_end.EndAtEndLine();
  scan.rule.EndWithoutEndLine();
}

PieceScan ScanPiece(MailText& text, std::int64_t number) {
  PieceScan scan;
  scan.number = number;
  scan.header_line = text.line_number();
  scan.body_offset = text.offset();
  ReadPieceLines(text, scan, false);
  if (scan.end == PieceScan::End::kEndLine && !scan.agrees()) {
    const std::uint64_t resume = text.offset();
    const std::uint64_t resume_line = text.line_number();
    text.Seek(scan.body_offset, scan.header_line);
    ReadPieceLines(text, scan, true);
    text.Seek(resume, resume_line);
  }
  return scan;
}

// Where a piece's lines stand: in which file, and from which line.
struct PieceSource {
  size_t file = 0;
  PieceScan scan;
};

// What one combine works on: the files read, the pieces found, the combined file.
struct CombineJob {
  std::vector<std::string> file_paths;  // as the messages show them
  std::vector<std::string> dos_paths;   // as they are opened
  std::string name;                     // of the encoded text, from the piece headers
  std::string base;                     // of the piece names
  std::string total_text;
  std::int64_t total = 0;
  OutputFile output;
  std::string output_path;
  std::vector<std::int64_t> repaired_pieces;
  std::uint64_t lines_restored = 0;
  bool hop_strips = false;  // a piece lost more blanks than one lost character explains

  std::string PieceName(std::int64_t number) const { return base + "." + ThreeDigits(number); }
  std::string PieceOfTotal(std::int64_t number) const {
    return "piece " + ThreeDigits(number) + " of " + total_text;
  }
};

Result WriteError(const CombineJob& job) {
  return Result::Failed("Error Writing to \"" + job.output_path + "\"");
}

// Copies the lines of a piece that ScanPiece read, with the blanks that its repair puts
// back, and checks the sum again: the file may have changed since it was read. A piece
// whose lines stand as written, still in memory, is copied as it stands.
Result CopyPiece(CombineJob& job, MailText& text, const PieceScan& scan, ProgressCounter& counter,
                 const std::string& count_error) {
  std::string_view bytes;
  if (scan.as_written && !scan.repair.restore &&
      text.BytesInHand(scan.body_offset, scan.end_offset, bytes)) {
    job.output.Write(bytes);
    counter.Add(scan.characters);
    return job.output.ok() ? Result::Done() : WriteError(job);
  }
  text.Seek(scan.body_offset, scan.header_line);
  PieceLines lines(scan.number == 1);
  std::int16_t sum = 0;
  std::string padded;
  while (text.line_number() < scan.end_line - 1 && !text.AtEnd()) {
    std::string_view line = text.ReadLine();
    if (scan.repair.restore && lines.TakeLine(line)) {
      const size_t width = text.line_number() == scan.repair.last_line
                               ? line.size() + scan.repair.last_blanks
                               : std::max(line.size(), kBodyLineWidth);
      if (width > line.size()) {
        padded.assign(line);
        padded.resize(width, ' ');
        line = padded;
      }
    }
    job.output.WriteLine(line);
    if (!job.output.ok())
      return WriteError(job);
    sum = AddLength(sum, line.size());
    counter.AddOnce(line.size());
  }
  if (text.line_number() != scan.end_line - 1 || (scan.expected != 0 && sum != scan.expected))
    return Result::Failed(count_error);
  return Result::Done();
}

void NoteRepair(CombineJob& job, const PieceScan& scan) {
  if (scan.agrees() || !scan.repair.restore)
    return;
  job.repaired_pieces.push_back(scan.number);
  job.lines_restored += scan.repair.lines_restored;
}

// Tells which lines got their blanks back, in which pieces.
void ShowRepairs(const CombineJob& job, Ui& ui) {
  if (job.repaired_pieces.empty())
    return;
  std::string pieces;
  for (size_t i = 0; i < job.repaired_pieces.size() && i < kPiecesNamed; ++i)
    pieces += (i ? ", " : "") + ThreeDigits(job.repaired_pieces[i]);
  if (job.repaired_pieces.size() > kPiecesNamed)
    pieces += ", ...";
  ui.ShowNotice("restored the trailing blanks of " + std::to_string(job.lines_restored) +
                (job.lines_restored == 1 ? " line" : " lines") + ", in " +
                (job.repaired_pieces.size() == 1 ? "piece " : "pieces ") + pieces);
}

// The damage of a piece that can be neither used nor repaired, as the error and the lines
// that say where it lies.
Result PieceDamage(const CombineJob& job, const PieceSource& source) {
  const PieceScan& scan = source.scan;
  const std::string& file = job.file_paths[source.file];
  const std::string where = "in " + job.PieceOfTotal(scan.number) + ", ";
  if (scan.end != PieceScan::End::kEndLine) {
    const std::string line = std::to_string(scan.end_line);
    const std::string how = scan.end == PieceScan::End::kNextHeader
                                ? "the header of another piece came at line " + line
                                : "the file ended after line " + line;
    return Result::Failed(std::string(kNoEndLine),
                          {where + "begun at line " + std::to_string(scan.header_line) + " of \"" +
                           file + "\": " + how + ", before its end line"});
  }
  std::vector<std::string> details;
  for (const std::string& place : scan.damage) details.push_back(where + place);
  return Result::Failed("ERROR - Character Count Error in : \"" + file + "\"", details);
}

// The pieces as separate files NAME.001, NAME.002, ...: each is read, checked and copied
// in turn.
struct PieceFiles {
  std::string input_dir;
  std::string base;
  std::string PiecePath(std::int64_t number) const {
    return FilePath(input_dir, base + "." + ThreeDigits(number));
  }
  std::string ShownPath(std::int64_t number) const {
    return input_dir + base + "." + ThreeDigits(number);
  }
  Result CantFind(std::int64_t number) const {
    return Result::Failed("Can't find \"" + ShownPath(number) + "\"");
  }
};

// Reads up to the piece header, which must be among the first `lines` lines.
enum class HeaderSearch { kFound, kNotInFirstLines, kPieceEnded };
HeaderSearch SearchPieceHeader(MailText& piece, int lines) {
  for (int i = 0; i < lines; ++i) {
    if (piece.AtEnd())
      return HeaderSearch::kPieceEnded;
    if (StartsWith(piece.ReadLine(), kPieceHeaderStart))
      return HeaderSearch::kFound;
  }
  return HeaderSearch::kNotInFirstLines;
}

// The combined size as the first and the last piece tell it, for the progress display.
// The estimate needs the last piece; without it the combine could not finish anyway, so
// it stops here, before anything is written.
Result EstimateSize(const PieceFiles& files, std::int64_t total, std::uint64_t& estimate) {
  platform::DirEntry first, last;
  if (!platform::StatEntry(files.PiecePath(total), last))
    return files.CantFind(total);
  if (!platform::StatEntry(files.PiecePath(1), first))
    first.size = 0;
  estimate = first.size * static_cast<std::uint64_t>(total - 1) + last.size;
  return Result::Done();
}

Result ReadFirstHeader(const PieceFiles& files, MailText& piece, CombineJob& job) {
  if (!piece.Open(files.PiecePath(1), true))
    return files.CantFind(1);
  if (SearchPieceHeader(piece, kFirstHeaderSearchLines) != HeaderSearch::kFound)
    return Result::Failed(std::string(kHeaderNotFound));
  const std::string header(piece.line());
  job.name = PieceNameField(header);
  // Without a readable total the combine would stop after the first piece and call the
  // result finished.
  if (!PieceTotal(header, job.total_text, job.total))
    return Result::Failed("Invalid Z3KSPLIT header in \"" + files.ShownPath(1) + "\"");
  return Result::Done();
}

// True when a piece after `number` lost blanks as a stripping hop does: read only for a
// piece that is one blank short, to tell a stripped blank from a lost character.
bool LaterPieceLooksStripped(const PieceFiles& files, std::int64_t number, std::int64_t total) {
  MailText later;
  for (std::int64_t next = number + 1; next <= total; ++next) {
    if (!later.Open(files.PiecePath(next), true) ||
        SearchPieceHeader(later, kLaterHeaderSearchLines) != HeaderSearch::kFound)
      continue;
    PieceScan scan = ScanPiece(later, next);
    scan.PlanRepair(false, files.ShownPath(next));
    if (scan.proves_stripping() || scan.looks_stripped())
      return true;
  }
  return false;
}

// True when piece `number` begins with the text's end line: the piece before it then
// ends with the text's last line, whose length only the count gives.
bool PieceBeginsWithTextEnd(const PieceFiles& files, std::int64_t number) {
  MailText piece;
  return piece.Open(files.PiecePath(number)) &&
         SearchPieceHeader(piece, kLaterHeaderSearchLines) == HeaderSearch::kFound &&
         StartsWith(piece.ReadLine(), kTextEndStart);
}

// Checks and copies the piece in hand, whose header was just read, from file `number`.
Result CombineOnePiece(CombineJob& job, MailText& piece, const PieceFiles& files, Ui& ui,
                       ProgressCounter& counter, std::int64_t number) {
  PieceSource source;
  job.file_paths.assign(1, files.ShownPath(number));
  source.scan = ScanPiece(piece, number);
  source.scan.text_ends_next =
      number == job.total - 1 && !source.scan.agrees() && PieceBeginsWithTextEnd(files, job.total);
  source.scan.PlanRepair(job.hop_strips, job.file_paths[0]);
  if (source.scan.looks_stripped() && !job.hop_strips &&
      LaterPieceLooksStripped(files, number, job.total)) {
    job.hop_strips = true;
    source.scan.PlanRepair(true, job.file_paths[0]);
  }
  job.hop_strips = job.hop_strips || source.scan.proves_stripping();
  const PieceScan& scan = source.scan;
  if (!scan.usable()) {
    if (scan.end == PieceScan::End::kEndLine)
      ui.EndLine();  // before the count error, as ever
    return PieceDamage(job, source);
  }
  const std::string count_error =
      "ERROR - Character Count Error in : \"" + job.file_paths[0] + "\"";
  if (Result copied = CopyPiece(job, piece, scan, counter, count_error); !copied.done())
    return copied;
  piece.Close();
  NoteRepair(job, scan);
  if (scan.count_missing()) {
    ui.ShowWarning(Warning::kPieceCountMissing);
    ui.EndLine();
  }
  return Result::Done();
}

Result CombineFiles(CombineJob& job, MailText& piece, const PieceFiles& files,
                    const RunState& state, Ui& ui, std::uint64_t estimate) {
  ProgressScope progress(ui, ProgressKind::kPieces);
  ProgressCounter counter(ui, RoundedQuotient(estimate, 80));
  for (std::int64_t number = 1;;) {
    ui.ShowMessage(MsgKind::kMsgNote, "Combine [" + state.output_name + "] : Combining " +
                                          job.PieceName(number) + " of " + job.total_text);
    if (Result combined = CombineOnePiece(job, piece, files, ui, counter, number); !combined.done())
      return combined;
    if (++number > job.total)
      return Result::Done();
    // A piece that ends before its header runs into the end-line error.
    if (!piece.Open(files.PiecePath(number), true))
      return files.CantFind(number);
    if (SearchPieceHeader(piece, kLaterHeaderSearchLines) == HeaderSearch::kNotInFirstLines)
      return Result::Failed(std::string(kHeaderNotFound));
  }
}

// The pieces of one split found in capture files: for each number the first copy whose
// sum agrees (or that its repair makes agree), else the first copy, to name its damage.
struct CaptureFind {
  std::string split;  // what its headers share, as SplitOf gives it
  std::string name;   // of the encoded text
  std::string total_text;
  std::int64_t total = 0;  // 0 when the first header's total cannot be read
  std::map<std::int64_t, PieceSource> pieces;
  // Every copy of the piece before the last: which of them can be used depends on the
  // last piece, found perhaps only later.
  std::vector<PieceSource> before_last_copies;
  bool hop_strips = false;
  size_t file = 0;  // where its first header stands
  std::uint64_t line = 0;
  std::uint64_t headers = 0;
};

void TakeCandidate(CaptureFind& found, PieceSource source) {
  auto [at, added] = found.pieces.try_emplace(source.scan.number, source);
  if (!added && !at->second.scan.usable() && source.scan.usable())
    at->second = std::move(source);
}

// The split that `header`, line `line` of capture file `file`, belongs to; a new one
// when it is the first header of its split.
CaptureFind& SplitOfHeader(std::vector<CaptureFind>& splits, std::string_view header, size_t file,
                           std::uint64_t line) {
  const std::string split = SplitOf(header);
  for (CaptureFind& found : splits) {
    if (found.split == split)
      return found;
  }
  CaptureFind& found = splits.emplace_back();
  found.split = split;
  found.name = PieceNameField(header);
  if (!PieceTotal(header, found.total_text, found.total))
    found.total = 0;
  found.file = file;
  found.line = line;
  return found;
}

// Reads every capture file for piece headers, and checks each piece found; the pieces
// of each split apart, in the order of their first header.
std::vector<CaptureFind> ScanCaptures(const CombineJob& job) {
  std::vector<CaptureFind> splits;
  MailText text;
  for (size_t file = 0; file < job.dos_paths.size(); ++file) {
    if (!text.Open(job.dos_paths[file], true))
      continue;
    bool header_in_hand = false;
    while (header_in_hand || !text.AtEnd()) {
      std::string_view line = header_in_hand ? text.line() : text.ReadLine();
      header_in_hand = false;
      if (!StartsWith(line, kPieceHeaderStart))
        continue;
      const std::string header(line);
      CaptureFind& found = SplitOfHeader(splits, header, file, text.line_number());
      ++found.headers;
      const std::int64_t number = PieceNumber(header);
      PieceSource source{file, ScanPiece(text, number)};
      header_in_hand = source.scan.end == PieceScan::End::kNextHeader;
      source.scan.PlanRepair(false, job.file_paths[file]);
      found.hop_strips = found.hop_strips || source.scan.proves_stripping();
      if (number >= 1 && number == found.total - 1)
        found.before_last_copies.push_back(source);
      if (number >= 1 && number <= found.total)
        TakeCandidate(found, std::move(source));
    }
  }
  return splits;
}

// Once a piece proved that the hop strips blanks, or two pieces are one blank short, a
// piece one blank short gets it back.
void PlanWithStripping(CaptureFind& found, const CombineJob& job) {
  const auto last = found.pieces.find(found.total);
  const auto before_last = found.pieces.find(found.total - 1);
  if (last != found.pieces.end() && before_last != found.pieces.end() &&
      last->second.scan.begins_with_text_end) {
    // The piece before the last ends with the text's last line: its copies are judged
    // again, and the first that can be used is taken.
    for (PieceSource& copy : found.before_last_copies) {
      copy.scan.text_ends_next = true;
      copy.scan.PlanRepair(found.hop_strips, job.file_paths[copy.file]);
      found.hop_strips = found.hop_strips || copy.scan.proves_stripping();
    }
    auto usable = std::find_if(found.before_last_copies.begin(), found.before_last_copies.end(),
                               [](const PieceSource& copy) { return copy.scan.usable(); });
    before_last->second =
        usable != found.before_last_copies.end() ? *usable : found.before_last_copies.front();
  }
  size_t one_short = 0;
  for (const auto& [number, source] : found.pieces) one_short += source.scan.looks_stripped();
  if (!found.hop_strips && one_short < 2)
    return;
  for (auto& [number, source] : found.pieces) {
    if (!source.scan.usable())
      source.scan.PlanRepair(true, job.file_paths[source.file]);
  }
}

void TakeSplit(CombineJob& job, const CaptureFind& found) {
  job.name = found.name;
  job.base = std::string(NameBase(found.name));
  job.total_text = found.total_text;
  job.total = found.total;
}

// The problems of a split that stop the combine before anything is written: every
// missing piece, then the first piece that can be neither used nor repaired.
Result CaptureProblems(const CombineJob& job, const CaptureFind& found) {
  std::vector<std::string> problems;
  for (std::int64_t number = 1; number <= job.total; ++number) {
    if (!found.pieces.count(number))
      problems.push_back(job.PieceOfTotal(number) + " is missing");
  }
  if (problems.empty()) {
    for (const auto& [number, source] : found.pieces) {
      if (!source.scan.usable())
        return PieceDamage(job, source);
    }
    return Result::Done();
  }
  std::string first = problems.front();
  problems.erase(problems.begin());
  return Result::Failed(first, problems);
}

// The headers of the same name as `found` that belong to other splits (another day of
// splitting, another total, or a header damaged there), as a line for the report.
std::vector<std::string> OtherSplits(const CombineJob& job, const std::vector<CaptureFind>& splits,
                                     const CaptureFind& found) {
  std::uint64_t headers = 0;
  const CaptureFind* first = nullptr;
  for (const CaptureFind& other : splits) {
    if (&other == &found || other.name != found.name)
      continue;
    headers += other.headers;
    if (!first)
      first = &other;
  }
  if (!first)
    return {};
  return {"passed over " + std::to_string(headers) + " piece " +
          (headers == 1 ? "header" : "headers") + " of " + found.name +
          " from another split (another day or total), the first at line " +
          std::to_string(first->line) + " of \"" + job.file_paths[first->file] + "\""};
}

// Chooses the split to combine: the first whose pieces are all there and usable. When
// none is, the problems of the first split with a readable total stop the combine.
Result ChooseSplit(CombineJob& job, std::vector<CaptureFind>& splits, const CaptureFind*& chosen) {
  const CaptureFind* reported = nullptr;
  for (CaptureFind& found : splits) {
    if (found.total == 0)
      continue;
    PlanWithStripping(found, job);
    TakeSplit(job, found);
    if (CaptureProblems(job, found).done()) {
      chosen = &found;
      return Result::Done();
    }
    if (!reported)
      reported = &found;
  }
  if (!reported) {
    return Result::Failed("Invalid Z3KSPLIT header in \"" + job.file_paths[splits.front().file] +
                          "\"");
  }
  TakeSplit(job, *reported);
  Result problems = CaptureProblems(job, *reported);
  for (std::string& line : OtherSplits(job, splits, *reported)) problems.details.push_back(line);
  return problems;
}

Result CombineCaptures(CombineJob& job, const CaptureFind& found, const RunState& state, Ui& ui,
                       std::uint64_t estimate) {
  ProgressScope progress(ui, ProgressKind::kPieces);
  ProgressCounter counter(ui, RoundedQuotient(estimate, 80));
  std::vector<MailText> texts(job.dos_paths.size());
  for (const auto& [number, source] : found.pieces) {
    ui.ShowMessage(MsgKind::kMsgNote, "Combine [" + state.output_name + "] : Combining " +
                                          job.PieceName(number) + " of " + job.total_text);
    MailText& text = texts[source.file];
    if (!text.IsOpen() && !text.Open(job.dos_paths[source.file], true))
      return Result::Failed("Can't find \"" + job.file_paths[source.file] + "\"");
    const std::string count_error =
        "ERROR - Character Count Error in : \"" + job.file_paths[source.file] + "\"";
    if (Result copied = CopyPiece(job, text, source.scan, counter, count_error); !copied.done())
      return copied;
    NoteRepair(job, source.scan);
    if (source.scan.count_missing()) {
      ui.ShowWarning(Warning::kPieceCountMissing);
      ui.EndLine();
    }
  }
  return Result::Done();
}

// Creates the combined file after the overwrite question; `combine` writes it.
template <typename Combine>
Result WriteCombined(CombineJob& job, RunState& state, Ui& ui, const std::string& shown_input,
                     Combine combine) {
  state.output_name = job.name;
  platform::StationLock output_lock;
  if (Result claimed = ClaimOutput(state, ui, output_lock); !claimed.done())
    return claimed;
  ui.ShowMessage(MsgKind::kMsgNote, "Combine : Calculating for " + shown_input);
  job.output_path = state.output_dir + state.output_name;
  std::uint64_t estimate = 0;
  if (Result ready = combine(estimate, false); !ready.done())
    return ready;
  if (!IsCreatableName(state.output_name) ||
      !job.output.Create(FilePath(state.output_dir, state.output_name)))
    return Result::Failed("Error creating  \"" + job.output_path + "\"");
  Result written = combine(estimate, true);
  if (!written.done()) {
    job.output.Abandon();
    return written;
  }
  if (!job.output.Finish())
    return WriteError(job);
  ui.EndLine();
  ShowRepairs(job, ui);
  ui.ShowMessage(MsgKind::kMsgNote, "Combine finished");
  return Result::Done();
}

Result CombinePieceFiles(RunState& state, Ui& ui, const std::string& base) {
  CombineJob job;
  PieceFiles files{state.input_dir, base};
  job.base = base;
  MailText piece;
  if (Result read = ReadFirstHeader(files, piece, job); !read.done())
    return read;
  return WriteCombined(job, state, ui, state.input_dir + base,
                       [&](std::uint64_t& estimate, bool write) {
                         if (!write)
                           return EstimateSize(files, job.total, estimate);
                         return CombineFiles(job, piece, files, state, ui, estimate);
                       });
}

Result CombineCaptureFiles(RunState& state, Ui& ui, const std::vector<PathParts>& captures) {
  CombineJob job;
  std::uint64_t size = 0;
  for (const PathParts& capture : captures) {
    job.file_paths.push_back(capture.dir + capture.name);
    job.dos_paths.push_back(FilePath(capture.dir, capture.name));
    platform::DirEntry entry;
    if (platform::StatEntry(job.dos_paths.back(), entry))
      size += entry.size;
  }
  std::vector<CaptureFind> splits = ScanCaptures(job);
  if (splits.empty())
    return PieceFiles{state.input_dir, std::string(NameBase(state.input_name))}.CantFind(1);
  const CaptureFind* chosen = nullptr;
  if (Result problems = ChooseSplit(job, splits, chosen); !problems.done())
    return problems;
  const CaptureFind& found = *chosen;
  return WriteCombined(job, state, ui, job.file_paths.front(),
                       [&](std::uint64_t& estimate, bool write) {
                         estimate = size;
                         if (!write)
                           return Result::Done();
                         return CombineCaptures(job, found, state, ui, estimate);
                       });
}

}  // namespace

Result CombinePieces(RunState& state, Ui& ui) {
  const std::string base(NameBase(state.input_name));
  // The pieces as files of their own come first; without a first piece the input is
  // taken as a capture that holds the pieces (and so are the further files given).
  if (state.more_inputs.empty() && platform::FileExists(FilePath(state.input_dir, base + ".001")))
    return CombinePieceFiles(state, ui, base);
  std::vector<PathParts> captures = {{state.input_dir, state.input_name}};
  captures.insert(captures.end(), state.more_inputs.begin(), state.more_inputs.end());
  if (state.more_inputs.empty() &&
      !platform::FileExists(FilePath(state.input_dir, state.input_name)))
    return PieceFiles{state.input_dir, base}.CantFind(1);
  return CombineCaptureFiles(state, ui, captures);
}

}  // namespace z3k
