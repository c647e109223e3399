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

int EncodeFile(RunState& state, Ui& ui) {
  state.usage_on_error = false;
  state.date_text = DateText(platform::Now());
  const std::string input_path = state.input_dir + state.input_name;
  platform::ByteReader input;
  if (!input.Open(FilePath(state.input_dir, state.input_name))) {
    ui.ShowMessage(MsgKind::kMsgError, "Error - \"" + input_path + "\" not found");
    return 1;
  }
  const std::string name = HeaderName(state.input_name);
  state.output_name = std::string(NameBase(name)) + ".Z3K";
  if (name.size() > kMaxHeaderName) {
    ui.ShowMessage(MsgKind::kMsgError, "Error - name \"" + name + "\" is longer than " +
                                           std::to_string(kMaxHeaderName) + " characters");
    return 1;
  }
  const std::uint64_t size = input.Size();
  const std::string too_large = "Error - \"" + input_path + "\" is larger than " +
                                std::to_string(kMaxEncodableSize) +
                                " bytes, the most that a Z3K count can carry";
  if (size > kMaxEncodableSize) {
    ui.ShowMessage(MsgKind::kMsgError, too_large);
    return 1;
  }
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
  if (!output_lock.Take(FilePath(state.output_dir, state.output_name), waiting)) {
    input.Close();
    ui.ShowMessage(MsgKind::kMsgError, output_lock.Failure());
    return 1;
  }
  if (!ConfirmOverwrite(state, ui))
    return 1;
  ui.ShowMessage(MsgKind::kMsgNote, "Encoding : " + state.input_name + " --> " + state.output_name);

  const std::string output_path = state.output_dir + state.output_name;
  OutputFile output;
  if (!output.Create(FilePath(state.output_dir, state.output_name))) {
    input.Close();
    ui.ShowMessage(MsgKind::kMsgError, "Error creating \"" + output_path + "\"");
    return 1;
  }
  const std::string stamp = name + " : " + state.date_text + "]";
  output.WriteLine("(VORBANIX - [" + stamp + ")");

  ProgressScope progress(ui, ProgressKind::kBytes);
  auto fail = [&](const std::string& message) {
    output.Abandon();
    input.Close();
    ui.EndLine();
    ui.ShowMessage(MsgKind::kMsgError, message);
    return 1;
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
  return 0;
}

}  // namespace z3k
