// DecodeFile: an encoded text back into the file it carries. Mail may have put up to
// nine foreign lines ahead of the header, and may have rewrapped the body; the count on
// the end line is the check against lost or added characters.
//
// The body is first decoded on the fast path, which takes lines as the encoder wrote
// them. When that finds the text damaged (the count disagrees, the end line or the
// trailer is wrong), or the text ends its lines with a CR alone, the body is read again
// line by line: lines that a mail hop stripped of their trailing blanks get them back
// where the count says exactly how many went, and what cannot be repaired is named by
// its line.

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/station_lock.h"
#include "z3k/base95.h"
#include "z3k/block_pipeline.h"
#include "z3k/body_decoder.h"
#include "z3k/line_fields.h"
#include "z3k/line_rule.h"
#include "z3k/mail_text.h"
#include "z3k/names.h"
#include "z3k/numbers.h"
#include "z3k/operations.h"
#include "z3k/output_file.h"

namespace z3k {
namespace {

constexpr std::int64_t kCountedLine = 73;  // 71 characters and a line end
constexpr int kHeaderSearchLines = 11;     // the header must be among the first 10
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

// What one decoding works on: the text, its path as the messages show it, and the
// output file.
struct DecodeJob {
  MailText text;
  std::string input_path;
  std::string input_file;  // as it is opened
  OutputFile output;
  std::string output_file;  // as it is created
  std::string output_path;
  bool line_ended = false;  // the line of progress marks has been ended
  PipelineShape pipeline;
};

// Reads up to the header line, which must be among the first 10 lines.
Result FindHeader(MailText& text) {
  std::string_view line = text.ReadLine();
  int lines_read = 1;
  while (!text.AtEnd() && !StartsWith(line, kTextHeaderStart) && lines_read < kHeaderSearchLines) {
    line = text.ReadLine();
    ++lines_read;
  }
  if (text.AtEnd())
    return Result::Failed("EOF found before header line");
  if (lines_read == kHeaderSearchLines)
    return Result::Failed("Header line not found within the first 10 lines");
  return Result::Done();
}

// Compares the count on the end line with what was read. A missing count is a warning;
// a wrong one an error that the Ui may let the decoding go on after. Where it does not
// (the command line), the bytes decoded so far stay in a new output file. `damage` says
// where the count went wrong.
Result CheckCount(DecodeJob& job, Ui& ui, std::string_view end_line, std::uint64_t count,
                  const std::vector<std::string>& damage = {}) {
  std::int64_t expected = CountField(end_line);
  if (expected == 0) {
    ui.EndLine();
    ui.ShowWarning(Warning::kCountMissing);
  } else if (static_cast<std::uint64_t>(expected) != count) {
    ui.EndLine();
    job.line_ended = true;
    const std::string count_error = "Character Count Error in : \"" + job.input_path + "\"";
    if (!ui.GoOnAfterError(count_error)) {
      job.output.Abandon();
      return Result::Failed(count_error, damage);
    }
    for (const std::string& place : damage) ui.ShowNotice(place);
  }
  return Result::Done();
}

// Writes the byte that the trailer may still hold; fails on a trailer that cannot be.
Result WriteTrailer(DecodeJob& job, std::uint64_t characters, const char* trailer,
                    Base95Decoder& decoder) {
  if (characters < 2)
    return Result::Failed("Not enough byte in input file");
  std::uint8_t last_byte;
  switch (decoder.Finish(trailer[0], trailer[1], last_byte)) {
    case Base95Decoder::Trailer::kMalformed:
      return Result::Failed("Encoding Error in \"" + job.input_path + "\" - Z3K format incorrect");
    case Base95Decoder::Trailer::kByte:
      job.output.Write(std::string_view(reinterpret_cast<const char*>(&last_byte), 1));
      break;
    case Base95Decoder::Trailer::kNoByte:
      break;
  }
  return Result::Done();
}

// Decodes the body after the header into the output.
BodyEnd DecodeBodyInto(DecodeJob& job, ProgressCounter& counter) {
  BodyDecoding decoding;
  decoding.read = [&](char* data, size_t size) { return job.text.ReadRest(data, size); };
  decoding.write = [&](std::string_view bytes, std::uint64_t characters) {
    counter.Add(characters);
    job.output.Write(bytes);
    return job.output.ok();
  };
  decoding.workers = PipelineWorkers(job.text.size(), job.pipeline);
  decoding.block_size = PipelineBlockSize(job.text.size(), decoding.workers, job.pipeline);
  return DecodeBody(decoding);
}

// True when the fast path read the text as it was written: the end line came, its count
// (if any) agrees, and the trailer completes the bytes.
bool FastPathHolds(const BodyEnd& body) {
  if (body.kind != BodyEnd::Kind::kEndLine || body.characters < 2)
    return false;
  std::int64_t expected = CountField(body.end_line);
  if (expected != 0 && static_cast<std::uint64_t>(expected) != body.count)
    return false;
  Base95Decoder decoder = body.decoder;
  std::uint8_t byte;
  return decoder.Finish(body.trailer[0], body.trailer[1], byte) !=
         Base95Decoder::Trailer::kMalformed;
}

// The body as the line reader sees it: every line up to the end line is a body line, an
// empty one included (a line of blanks that a hop stripped), and the line rule is checked
// on the way.
struct BodyLines {
  std::uint64_t first_offset = 0;  // where the first body line begins
  std::uint64_t header_line = 0;
  bool end_line_found = false;
  std::string end_line;
  std::uint64_t count = 0;  // 1 for each character, 2 for each line end
  std::uint64_t last_line = 0;
  LineRuleCheck rule{kCountedLine};
};

BodyLines ReadBodyLines(MailText& text) {
  BodyLines body;
  body.header_line = text.line_number();
  body.first_offset = text.offset();
  while (!text.AtEnd()) {
    std::string_view line = text.ReadLine();
    if (StartsWith(line, kTextEndStart)) {
      body.end_line_found = true;
      body.end_line.assign(line);
      break;
    }
    body.count += line.size() + 2;
    body.last_line = text.line_number();
    body.rule.Add(line, text.line_number());
  }
  if (body.end_line_found)
    body.rule.EndAtEndLine();
  return body;
}

// Where the decoding of the body lines stands: the decoder, the last two characters
// (the trailer once the body has ended) and the number of characters taken.
struct LineDecoding {
  Base95Decoder decoder;
  char held[2] = {0, 0};
  std::uint64_t characters = 0;
};

// Decodes the body lines again from their start, with the blanks that `repair` puts back,
// up to the trailer.
Result DecodeLines(DecodeJob& job, const BodyLines& body, const BlankRepair& repair,
                   ProgressCounter& counter, LineDecoding& state) {
  job.text.Seek(body.first_offset, body.header_line);
  std::string chars;  // the two characters held back, then the line in hand
  std::uint8_t bytes[MailText::kWidth + kBodyLineWidth + 16];
  while (job.text.line_number() < body.last_line && !job.text.AtEnd()) {
    std::string_view line = job.text.ReadLine();
    const size_t before = static_cast<size_t>(std::min<std::uint64_t>(state.characters, 2));
    chars.assign(state.held + 2 - before, before);
    chars.append(line);
    if (repair.restore) {
      const size_t blanks = job.text.line_number() == repair.last_line
                                ? repair.last_blanks
                                : kBodyLineWidth - std::min(line.size(), kBodyLineWidth);
      chars.append(blanks, ' ');
    }
    state.characters += chars.size() - before;
    counter.Add(chars.size() - before);
    if (chars.size() < 2) {
      state.held[0] = state.held[1];
      if (!chars.empty())
        state.held[1] = chars[0];
      continue;
    }
    size_t made = state.decoder.TakeMany(chars.data(), chars.size() - 2, bytes);
    job.output.Write(std::string_view(reinterpret_cast<const char*>(bytes), made));
    if (!job.output.ok())
      return Result::Failed("Error Writing to \"" + job.output_path + "\"");
    state.held[0] = chars[chars.size() - 2];
    state.held[1] = chars[chars.size() - 1];
  }
  return Result::Done();
}

// Decodes the body with the blanks put back; false when the trailer then does not
// complete the bytes, which no stripped text gives: the repair was wrong.
bool DecodeRepaired(DecodeJob& job, const BodyLines& body, const BlankRepair& repair,
                    ProgressCounter& counter, Result& result) {
  LineDecoding state;
  result = DecodeLines(job, body, repair, counter, state);
  if (!result.done())
    return true;
  Base95Decoder check = state.decoder;
  std::uint8_t byte;
  if (check.Finish(state.held[0], state.held[1], byte) == Base95Decoder::Trailer::kMalformed)
    return false;
  result = WriteTrailer(job, state.characters, state.held, state.decoder);
  return true;
}

// The text's lines read again, after the fast path found damage or lone CRs: repaired
// where the count says how, else decoded as they stand and the damage named.
Result DecodeByLines(DecodeJob& job, Ui& ui, ProgressCounter& counter) {
  auto restart_output = [&] {
    job.output.Abandon();
    return job.output.Create(job.output_file);
  };
  if (!job.text.Open(job.input_file) || !FindHeader(job.text).done())
    return Result::Failed("Error - \"" + job.input_path + "\" not found");
  if (!restart_output())
    return Result::Failed("Error creating \"" + job.output_path + "\"");
  BodyLines body = ReadBodyLines(job.text);
  if (!body.end_line_found) {
    return Result::Failed("\"(VORBANIX - END. . .\" not found",
                          {"line " + std::to_string(job.text.line_number()) + " of \"" +
                           job.input_path + "\" is the last, and no end line came"});
  }
  const std::int64_t expected = CountField(body.end_line);
  const std::int64_t missing = expected - static_cast<std::int64_t>(body.count);
  if (expected != 0 && missing != 0) {
    BlankRepair repair = body.rule.Plan(missing);
    Result repaired;
    if (repair.restore && DecodeRepaired(job, body, repair, counter, repaired)) {
      if (repaired.done()) {
        ui.EndLine();
        ui.ShowNotice("restored the trailing blanks of " + std::to_string(repair.lines_restored) +
                      (repair.lines_restored == 1 ? " line" : " lines") + " of \"" +
                      job.input_path + "\"");
      }
      return repaired;
    }
    if (repair.restore && !restart_output())
      return Result::Failed("Error creating \"" + job.output_path + "\"");
  }
  // As the text stands: an empty line, which no repair explains, means the end line is
  // missing, and a count that disagrees is named where it went wrong.
  if (const std::uint64_t empty = body.rule.first_empty(); empty != 0) {
    return Result::Failed(
        "\"(VORBANIX - END. . .\" not found",
        {"line " + std::to_string(empty) + " of \"" + job.input_path + "\" is empty"});
  }
  LineDecoding state;
  if (Result decoded = DecodeLines(job, body, BlankRepair{}, counter, state); !decoded.done())
    return decoded;
  const std::vector<std::string> damage = expected != 0 && missing != 0
                                              ? body.rule.Describe(missing, job.input_path)
                                              : std::vector<std::string>{};
  if (Result counted = CheckCount(job, ui, body.end_line, body.count, damage); !counted.done())
    return counted;
  return WriteTrailer(job, state.characters, state.held, state.decoder);
}

template <typename Fail>
Result FinishDecodedFile(DecodeJob& job, Ui& ui, const Result& write_error, Fail fail) {
  job.text.Close();
  if (!job.output.Finish())
    return fail(write_error);
  ui.EndLine();
  ui.ShowMessage(MsgKind::kMsgNote, "Decode finished");
  return Result::Done();
}

// The body, its count and its trailer into the output, under the progress display.
Result WriteDecodedFile(DecodeJob& job, Ui& ui) {
  ProgressScope progress(ui, ProgressKind::kBytes);
  auto fail = [&](const Result& result) {
    job.output.Abandon();
    if (!job.line_ended)
      ui.EndLine();
    return result;
  };
  const Result write_error = Result::Failed("Error Writing to \"" + job.output_path + "\"");

  ProgressCounter counter(ui, RoundedQuotient(job.text.size(), 75));
  // A header that ends with a CR alone: the text's lines do, and only the line reader
  // cuts them.
  if (!job.text.EndedWithLoneCr()) {
    BodyEnd body = DecodeBodyInto(job, counter);
    if (body.kind == BodyEnd::Kind::kStopped)
      return fail(write_error);
    if (FastPathHolds(body)) {
      counter.Add(1);
      if (Result counted = CheckCount(job, ui, body.end_line, body.count); !counted.done())
        return counted;
      if (Result trailer = WriteTrailer(job, body.characters, body.trailer, body.decoder);
          !trailer.done())
        return fail(trailer);
      return FinishDecodedFile(job, ui, write_error, fail);
    }
  }
  // The marks of the fast path stand; the second reading adds none of its own.
  ProgressCounter quiet(ui, std::numeric_limits<std::uint64_t>::max());
  if (Result decoded = DecodeByLines(job, ui, job.text.EndedWithLoneCr() ? counter : quiet);
      !decoded.done())
    return fail(decoded);
  return FinishDecodedFile(job, ui, write_error, fail);
}

}  // namespace

Result DecodeFile(RunState& state, Ui& ui) {
  if (!HasDot(state.input_name))
    state.input_name += ".Z3K";
  DecodeJob job;
  job.pipeline = state.pipeline;
  job.input_path = state.input_dir + state.input_name;
  job.input_file = FilePath(state.input_dir, state.input_name);
  if (!job.text.Open(job.input_file))
    return Result::Failed("Error - \"" + job.input_path + "\" not found");
  if (Result found = FindHeader(job.text); !found.done())
    return found;

  state.output_name = HeaderNameField(job.text.line());
  platform::StationLock output_lock;
  if (Result claimed = ClaimOutput(state, ui, output_lock); !claimed.done())
    return claimed;
  job.output_path = state.output_dir + state.output_name;
  job.output_file = FilePath(state.output_dir, state.output_name);
  if (!IsCreatableName(state.output_name) || !job.output.Create(job.output_file))
    return Result::Failed("Error creating \"" + job.output_path + "\"");
  ui.ShowMessage(MsgKind::kMsgNote, "Decoding : " + state.input_name + " --> " + state.output_name);
  return WriteDecodedFile(job, ui);
}

}  // namespace z3k
