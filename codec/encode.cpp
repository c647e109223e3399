// EncodeFile: any file into the encoded text format.
//
//   (VORBANIX - [NAME.EXT : mm/dd/yy])
//   71 code characters to a line, the last line 1 to 71
//   (VORBANIX - END [NAME.EXT : mm/dd/yy]) <count>
//
// The count is the number of body bytes as stored: characters plus 2 for each line end.

#include <string>

#include "codec/body_encoder.h"
#include "codec/names.h"
#include "codec/operations.h"
#include "codec/output_file.h"
#include "platform/clock.h"
#include "platform/station_lock.h"
#include "platform/text_file.h"

namespace z3k {

Result EncodeFile(RunState& state, Ui& ui) {
  state.date_text = DateText(platform::Now());
  const std::string input_path = state.input_dir + state.input_name;
  platform::ByteReader input;
  if (!input.Open(FilePath(state.input_dir, state.input_name))) {
    return Result::Failed("Error - \"" + input_path + "\" not found");
  }
  const std::string name = HeaderName(state.input_name);
  state.output_name = std::string(NameBase(name)) + ".Z3K";
  if (name.size() > kMaxHeaderName) {
    return Result::Failed("Error - name \"" + name + "\" is longer than " +
                          std::to_string(kMaxHeaderName) + " characters");
  }
  const std::uint64_t size = input.Size();
  const std::string too_large = "Error - \"" + input_path + "\" is larger than " +
                                std::to_string(kMaxEncodableSize) +
                                " bytes, the most that a Z3K count can carry";
  if (size > kMaxEncodableSize) {
    return Result::Failed(too_large);
  }
  // Two runs that write the same output write it one after the other, never into each
  // other: the second then finds the first one's file and asks before replacing it.
  platform::StationLock output_lock;
  if (!output_lock.Take(FilePath(state.output_dir, state.output_name), WaitNotice(ui))) {
    input.Close();
    return Result::Failed(output_lock.Failure());
  }
  if (!ConfirmOverwrite(state, ui))
    return Result::Declined();
  ui.ShowMessage(MsgKind::kMsgNote, "Encoding : " + state.input_name + " --> " + state.output_name);

  const std::string output_path = state.output_dir + state.output_name;
  OutputFile output;
  if (!output.Create(FilePath(state.output_dir, state.output_name))) {
    input.Close();
    return Result::Failed("Error creating \"" + output_path + "\"");
  }
  const std::string stamp = name + " : " + state.date_text + "]";
  output.WriteLine("(VORBANIX - [" + stamp + ")");

  ProgressScope progress(ui, ProgressKind::kBytes);
  auto fail = [&](const std::string& message) {
    output.Abandon();
    input.Close();
    ui.EndLine();
    return Result::Failed(message);
  };
  const std::string write_error = "Error Writing to \"" + output_path + "\"";
  if (!output.ok())
    return fail(write_error);

  ProgressCounter counter(ui, RoundedQuotient(size, 75));
  std::uint64_t count = 0;
  BodyEncoding encoding;
  encoding.read = [&](char* data, size_t room) { return input.Read(data, room); };
  encoding.write = [&](std::string_view text, size_t bytes) {
    counter.Add(bytes);
    count += text.size();
    output.Write(text);
    // Only a file that grows while it is read can pass the count.
    return output.ok() && count <= kMaxCount;
  };
  encoding.workers = EncodeWorkers(size);
  if (!EncodeBody(encoding))
    return fail(output.ok() ? too_large : write_error);
  output.WriteLine("(VORBANIX - END [" + stamp + ") <" + std::to_string(count) + ">");
  input.Close();
  if (!output.Finish())
    return fail(write_error);
  ui.EndLine();
  ui.ShowMessage(MsgKind::kMsgNote, "Encode finished");
  return Result::Done();
}

}  // namespace z3k
