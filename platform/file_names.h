// Calls on the names of files: erase, and whether a name stands for a file, a directory or
// anything at all.
#pragma once

#include <filesystem>
#include <string_view>

namespace platform {

// Erases a file; run-time error when it cannot (2 when it does not exist).
void EraseFile(std::string_view dos_path);
// True when the path names an existing plain file that can be opened for reading.
bool FileExists(std::string_view dos_path);
// True when anything stands at the path's name: a file, a directory, or a symbolic link,
// one that leads nowhere included.
bool NameExists(std::string_view dos_path);
// True when the path names a directory (through a link too).
bool IsDirectory(std::string_view dos_path);
// True when the path names a plain file (through a link too), readable or not.
bool IsPlainFile(std::string_view dos_path);
// True when the path names something that is neither a plain file nor a directory (a
// pipe, a device, a socket), through a link too; a link that leads nowhere is none.
bool IsSpecialFile(std::string_view dos_path);
// True when users other than this one and root may change the file (through a link too):
// it belongs to another user, or its group or everyone may write it. Settings that name
// programs to run are refused then, as sshd refuses such keys.
bool OthersMayChange(std::string_view dos_path);

}  // namespace platform
