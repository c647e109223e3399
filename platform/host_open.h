// The opening of a file by its DOS name, shared by the readers and writers of this layer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace platform {

// Opens `host` (relative to the directory `dir_fd`, or to the working directory with
// AT_FDCWD). A file opened for reading is looked at once: a directory cannot be opened as
// a file, and `is_regular` tells the reader whether a short read means the end.
int OpenHost(int dir_fd, const char* host, int flags, bool* is_regular);
// The open itself, without the look (for a reader that finds out what the file is by
// reading it, and for every other open of this layer): repeated when a signal breaks it,
// close-on-exec, a new file made with mode 0666 less the umask.
int OpenAt(int dir_fd, const char* host, int flags);
// Opens `host` for reading only when it is a plain file, and gives its size; -1 for
// anything else (a directory, a pipe, a device), which is not kept open.
int OpenPlainFile(int dir_fd, const char* host, int flags, std::uint64_t& size);
// Opens the Linux file that `dos_path` maps to; `host_out`, when given, gets its path.
int OpenMapped(std::string_view dos_path, int flags, std::filesystem::path* host_out,
               bool* is_regular = nullptr);

}  // namespace platform
