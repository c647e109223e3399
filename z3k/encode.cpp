// EncodeFile: any file into the encoded text format.
//
//   (VORBANIX - [NAME.EXT : mm/dd/yy])
//   71 code characters to a line, the last line 1 to 71
//   (VORBANIX - END [NAME.EXT : mm/dd/yy]) <count>
//
// The count is the number of body bytes as stored: characters plus 2 for each line end.

#include <string>

#include "platform/byte_reader.h"
#include "platform/clock.h"
#include "platform/station_lock.h"
#include "z3k/block_pipeline.h"
#include "z3k/body_encoder.h"
#include "z3k/line_fields.h"
#include "z3k/names.h"
#include "z3k/numbers.h"
#include "z3k/operations.h"
#include "z3k/output_file.h"

namespace z3k {
namespace {

// What one encoding works on: the input, its size and path as the messages show it, the
// output file, and the stamp that the header and the end line share.
struct EncodeJob {
  platform::ByteReader input;
  std::string input_path;
  std::uint64_t size = 0;
  OutputFile output;
  std::string output_path;
  std::string stamp;
  PipelineShape pipeline;
};

std::string TooLargeError(std::string_view input_path) {
  return "Error - \"" + std::string(input_path) + "\" is larger than " +
         std::to_string(kMaxEncodableSize) + " bytes, the most that a Z3K count can carry";
}

// The checks on the input before anything is written.
Result CheckInput(const EncodeJob& job, const std::string& name) {
  if (Result checked = CheckHeaderName(name); !checked.done())
    return checked;
  if (job.size > kMaxEncodableSize)
    return Result::Failed(TooLargeError(job.input_path));
  return Result::Done();
}

// Encodes the input into the body lines of the output; false when writing failed or, for
// a file that grew while it was read, the count passed what it can hold.
bool WriteBody(EncodeJob& job, Ui& ui, std::uint64_t& count) {
  ProgressCounter counter(ui, RoundedQuotient(job.size, 75));
  BodyEncoding encoding;
  encoding.read = [&](char* data, size_t room) { return job.input.Read(data, room); };
  encoding.write = [&](std::string_view text, size_t bytes) {
    counter.Add(bytes);
    count += text.size();
    job.output.Write(text);
    return job.output.ok() && count <= kMaxCount;
  };
  encoding.workers = PipelineWorkers(job.size, job.pipeline);
  encoding.block_size = PipelineBlockSize(job.size, encoding.workers, job.pipeline);
  return EncodeBody(encoding);
}

// The header, the body and the end line with the count, under the progress display.
Result WriteEncodedText(EncodeJob& job, Ui& ui) {
  job.output.WriteLine(std::string(kTextHeaderStart) + job.stamp + ")");
  ProgressScope progress(ui, ProgressKind::kBytes);
  const std::string write_error = "Error Writing to \"" + job.output_path + "\"";
  auto fail = [&](const std::string& message) {
    job.output.Abandon();
    ui.EndLine();
    return Result::Failed(message);
  };
  if (!job.output.ok())
    return fail(write_error);
  std::uint64_t count = 0;
  if (!WriteBody(job, ui, count))
    return fail(job.output.ok() ? TooLargeError(job.input_path) : write_error);
  job.output.WriteLine(std::string(kTextEndStart) + " [" + job.stamp + ") <" +
                       std::to_string(count) + ">");
  job.input.Close();
  if (!job.output.Finish())
    return fail(write_error);
  ui.EndLine();
  ui.ShowMessage(MsgKind::kMsgNote, "Encode finished");
  return Result::Done();
}

}  // namespace

Result EncodeFile(RunState& state, Ui& ui) {
  state.date_text = DateText(platform::Now());
  EncodeJob job;
  job.pipeline = state.pipeline;
  job.input_path = state.input_dir + state.input_name;
  if (!job.input.Open(FilePath(state.input_dir, state.input_name)))
    return Result::Failed("Error - \"" + job.input_path + "\" not found");
  const std::string name = HeaderName(state.input_name);
  state.output_name = std::string(NameBase(name)) + ".Z3K";
  job.size = job.input.Size();
  if (Result checked = CheckInput(job, name); !checked.done())
    return checked;

  platform::StationLock output_lock;
  if (Result claimed = ClaimOutput(state, ui, output_lock); !claimed.done())
    return claimed;
  ui.ShowMessage(MsgKind::kMsgNote, "Encoding : " + state.input_name + " --> " + state.output_name);
  job.output_path = state.output_dir + state.output_name;
  if (!job.output.Create(FilePath(state.output_dir, state.output_name)))
    return Result::Failed("Error creating \"" + job.output_path + "\"");
  job.stamp = name + " : " + state.date_text + "]";
  return WriteEncodedText(job, ui);
}

}  // namespace z3k
