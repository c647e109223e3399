// DecodeFile: an encoded text back into the file it carries. Mail may have put up to
// nine foreign lines ahead of the header, and may have rewrapped the body; the count on
// the end line is the check against lost or added characters.

#include <string>

#include "platform/dos_path.h"
#include "platform/station_lock.h"
#include "z3k/base95.h"
#include "z3k/block_pipeline.h"
#include "z3k/body_decoder.h"
#include "z3k/line_buffer.h"
#include "z3k/names.h"
#include "z3k/operations.h"
#include "z3k/output_file.h"

namespace z3k {
namespace {

constexpr std::string_view kHeaderStart = "(VORBANIX - [";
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

// What one decoding works on: the text, its path as the messages show it, and the
// output file.
struct DecodeJob {
  LineBuffer text;
  std::string input_path;
  OutputFile output;
  std::string output_path;
  PipelineShape pipeline;
};

// Reads up to the header line, which must be among the first 10 lines.
Result FindHeader(LineBuffer& text) {
  std::string_view line = text.ReadLine();
  int lines_read = 1;
  while (!text.AtEnd() && !StartsWith(line, kHeaderStart) && lines_read < kHeaderSearchLines) {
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
// (the command line), the bytes decoded so far stay in a new output file.
Result CheckCount(DecodeJob& job, Ui& ui, const BodyEnd& body) {
  std::int64_t expected = CountField(body.end_line);
  if (expected == 0) {
    ui.EndLine();
    ui.ShowWarning(Warning::kCountMissing);
  } else if (static_cast<std::uint64_t>(expected) != body.count) {
    ui.EndLine();
    const std::string count_error = "Character Count Error in : \"" + job.input_path + "\"";
    if (!ui.GoOnAfterError(count_error)) {
      job.output.Abandon();
      return Result::Failed(count_error);
    }
  }
  return Result::Done();
}

// Writes the byte that the trailer may still hold; fails on a trailer that cannot be.
Result WriteTrailer(DecodeJob& job, BodyEnd& body) {
  if (body.characters < 2)
    return Result::Failed("Not enough byte in input file");
  std::uint8_t last_byte;
  switch (body.decoder.Finish(body.trailer[0], body.trailer[1], last_byte)) {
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

// The body, its count and its trailer into the output, under the progress display.
Result WriteDecodedFile(DecodeJob& job, Ui& ui) {
  ProgressScope progress(ui, ProgressKind::kBytes);
  auto fail = [&](const Result& result) {
    job.output.Abandon();
    ui.EndLine();
    return result;
  };
  const Result write_error = Result::Failed("Error Writing to \"" + job.output_path + "\"");

  ProgressCounter counter(ui, RoundedQuotient(job.text.size(), 75));
  BodyEnd body = DecodeBodyInto(job, counter);
  if (body.kind == BodyEnd::Kind::kStopped)
    return fail(write_error);
  counter.Add(1);
  if (body.kind == BodyEnd::Kind::kNoEndLine)
    return fail(Result::Failed("\"(VORBANIX - END. . .\" not found"));
  if (Result counted = CheckCount(job, ui, body); !counted.done())
    return counted;
  if (Result trailer = WriteTrailer(job, body); !trailer.done())
    return fail(trailer);
  job.text.Close();
  if (!job.output.Finish())
    return fail(write_error);
  ui.EndLine();
  ui.ShowMessage(MsgKind::kMsgNote, "Decode finished");
  return Result::Done();
}

}  // namespace

Result DecodeFile(RunState& state, Ui& ui) {
  if (!HasDot(state.input_name))
    state.input_name += ".Z3K";
  DecodeJob job;
  job.pipeline = state.pipeline;
  job.input_path = state.input_dir + state.input_name;
  if (!job.text.Open(FilePath(state.input_dir, state.input_name)))
    return Result::Failed("Error - \"" + job.input_path + "\" not found");
  if (Result found = FindHeader(job.text); !found.done())
    return found;

  state.output_name = HeaderNameField(job.text.line());
  platform::StationLock output_lock;
  if (Result claimed = ClaimOutput(state, ui, output_lock); !claimed.done())
    return claimed;
  job.output_path = state.output_dir + state.output_name;
  if (!IsCreatableName(state.output_name) ||
      !job.output.Create(FilePath(state.output_dir, state.output_name)))
    return Result::Failed("Error creating \"" + job.output_path + "\"");
  ui.ShowMessage(MsgKind::kMsgNote, "Decoding : " + state.input_name + " --> " + state.output_name);
  return WriteDecodedFile(job, ui);
}

}  // namespace z3k
