#include "z3k/output_file.h"

#include "platform/dir_search.h"
#include "platform/file_names.h"
#include "platform/file_writer.h"
#include "platform/replacement_file.h"
#include "z3k/names.h"

namespace z3k {

bool ConfirmOverwrite(const RunState& state, Ui& ui) {
  const std::string path = FilePath(state.output_dir, state.output_name);
  // A file that exists counts even when it cannot be read: it is still somebody's data.
  // So does a link, one that leads nowhere included, which the output replaces.
  bool exists = platform::NameExists(path) && !platform::IsDirectory(path);
  if (!exists)
    return true;
  if (state.replace_given) {
    if (state.replace_answer != "N")
      return true;
    ui.ShowMessage(MsgKind::kMsgNote, " File Exists - File was not overwritten.");
    return false;
  }
  return ui.AskOverwrite(state.output_name);
}

Result LockOutput(const std::string& dos_path, Ui& ui, platform::StationLock& lock) {
  const auto waiting = [&ui](std::string_view notice) { ui.ShowWaiting(notice); };
  if (!lock.Take(dos_path, waiting))
    return Result::Failed(lock.Failure());
  return Result::Done();
}

Result ClaimOutput(const RunState& state, Ui& ui, platform::StationLock& lock) {
  if (IsCreatableName(state.output_name)) {
    Result locked = LockOutput(FilePath(state.output_dir, state.output_name), ui, lock);
    if (!locked.done())
      return locked;
  }
  if (!ConfirmOverwrite(state, ui))
    return Result::Declined();
  return Result::Done();
}

bool OutputFile::Create(std::string_view dos_path) {
  Abandon();
  ok_ = true;
  // A new file is created exclusively, so that nothing that stands at the name, a link
  // that leads out of the directory above all, is ever written through.
  if (direct_.Open(dos_path, platform::FileWriter::Mode::kCreateNew)) {
    open_ = true;
    return true;
  }
  if (!platform::NameExists(dos_path))
    return false;
  platform::DirEntry entry;
  if (platform::StatEntry(dos_path, entry) &&
      (entry.attributes & (platform::kAttrDirectory | platform::kAttrReadOnly)))
    return false;
  // A link is replaced itself, not the file it leads to: the output stays in its
  // directory.
  replacement_.emplace();
  if (!replacement_->Open(dos_path, platform::ReplacementFile::Links::kThisName)) {
    replacement_.reset();
    return false;
  }
  open_ = true;
  return true;
}

platform::FileWriter& OutputFile::writer() {
  return replacement_ ? replacement_->writer() : direct_;
}

void OutputFile::Write(std::string_view bytes) {
  if (ok_ && open_)
    ok_ = writer().TryWrite(bytes);
}

void OutputFile::WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

bool OutputFile::Finish() {
  if (!open_)
    return false;
  if (ok_)
    ok_ = replacement_ ? replacement_->TryCommit() : direct_.TryClose();
  bool finished = ok_;
  Abandon();
  return finished;
}

void OutputFile::Abandon() {
  replacement_.reset();
  direct_.Abandon();
  open_ = false;
}

}  // namespace z3k
