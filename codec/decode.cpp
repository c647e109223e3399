// DecodeFile: an encoded text back into the file it carries. Mail may have put up to
// nine foreign lines ahead of the header, and may have rewrapped the body; the count on
// the end line is the check against lost or added characters.

#include <string>

#include "codec/base95.h"
#include "codec/body_decoder.h"
#include "codec/line_buffer.h"
#include "codec/names.h"
#include "codec/operations.h"
#include "codec/output_file.h"
#include "platform/dos_path.h"
#include "platform/station_lock.h"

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

}  // namespace

Result DecodeFile(RunState& state, Ui& ui) {
  if (!HasDot(state.input_name))
    state.input_name += ".Z3K";
  const std::string input_path = state.input_dir + state.input_name;
  LineBuffer text;
  if (!text.Open(FilePath(state.input_dir, state.input_name))) {
    return Result::Failed("Error - \"" + input_path + "\" not found");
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
    return Result::Failed("EOF found before header line");
  }
  if (lines_read == kHeaderSearchLines) {
    text.Close();
    return Result::Failed("Header line not found within the first 10 lines");
  }

  state.output_name = HeaderNameField(line);
  // Two runs that write the same output write it one after the other, never into each
  // other: the second then finds the first one's file and asks before replacing it.
  platform::StationLock output_lock;
  // A name from the text that is no plain file name is refused below; no lock is made for it.
  if (IsCreatableName(state.output_name) &&
      !output_lock.Take(FilePath(state.output_dir, state.output_name), WaitNotice(ui))) {
    text.Close();
    return Result::Failed(output_lock.Failure());
  }
  if (!ConfirmOverwrite(state, ui))
    return Result::Declined();
  const std::string output_path = state.output_dir + state.output_name;
  OutputFile output;
  if (!IsCreatableName(state.output_name) ||
      !output.Create(FilePath(state.output_dir, state.output_name))) {
    return Result::Failed("Error creating \"" + output_path + "\"");
  }
  ui.ShowMessage(MsgKind::kMsgNote, "Decoding : " + state.input_name + " --> " + state.output_name);

  ProgressScope progress(ui, ProgressKind::kBytes);
  auto fail = [&](const std::string& message) {
    output.Abandon();
    text.Close();
    ui.EndLine();
    return Result::Failed(message);
  };
  const std::string write_error = "Error Writing to \"" + output_path + "\"";

  ProgressCounter counter(ui, step);
  BodyDecoding decoding;
  decoding.read = [&](char* data, size_t size) { return text.ReadRest(data, size); };
  decoding.write = [&](std::string_view bytes, std::uint64_t characters) {
    counter.Add(characters);
    output.Write(bytes);
    return output.ok();
  };
  decoding.workers = DecodeWorkers(text.size());
  BodyEnd body = DecodeBody(decoding);
  if (body.kind == BodyEnd::Kind::kStopped)
    return fail(write_error);
  counter.Add(1);
  if (body.kind == BodyEnd::Kind::kNoEndLine)
    return fail("\"(VORBANIX - END. . .\" not found");

  std::int64_t expected = CountField(body.end_line);
  if (expected == 0) {
    ui.EndLine();
    ui.ShowWarning(Warning::kCountMissing);
  } else if (static_cast<std::uint64_t>(expected) != body.count) {
    // Where the Ui does not go on (the command line), the bytes decoded so far stay in a
    // new output file.
    ui.EndLine();
    const std::string count_error = "Character Count Error in : \"" + input_path + "\"";
    if (!ui.GoOnAfterError(count_error)) {
      output.Abandon();
      text.Close();
      return Result::Failed(count_error);
    }
  }
  if (body.characters < 2)
    return fail("Not enough byte in input file");
  std::uint8_t last_byte;
  switch (body.decoder.Finish(body.trailer[0], body.trailer[1], last_byte)) {
    case Base95Decoder::Trailer::kMalformed:
      return fail("Encoding Error in \"" + input_path + "\" - Z3K format incorrect");
    case Base95Decoder::Trailer::kByte:
      output.Write(std::string_view(reinterpret_cast<const char*>(&last_byte), 1));
      break;
    case Base95Decoder::Trailer::kNoByte:
      break;
  }
  text.Close();
  if (!output.Finish())
    return fail(write_error);
  ui.EndLine();
  ui.ShowMessage(MsgKind::kMsgNote, "Decode finished");
  return Result::Done();
}

}  // namespace z3k
