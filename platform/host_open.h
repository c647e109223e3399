// The opening of a file by its DOS name, shared by the readers and writers of this layer.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Opens `host` (relative to the directory `dir_fd`, or to the working directory with
// AT_FDCWD). A file opened for reading is looked at once: a directory cannot be opened as
// a file, and `is_regular` tells the reader whether a short read means the end.
int OpenHost(int dir_fd, const char* host, int flags, bool* is_regular);
// Opens the Linux file that `dos_path` maps to; `host_out`, when given, gets its path.
int OpenMapped(std::string_view dos_path, int flags, std::filesystem::path* host_out,
               bool* is_regular = nullptr);
// The Linux path of `dos_path` for a report (the DOS path when it maps to none).
std::string HostText(std::string_view dos_path);

// Reads up to `size` bytes of `fd` into `data`, from `offset` (or from the file's position
// when `offset` is negative), going on after short reads and EINTR; fewer bytes only at the
// end of the data. Run-time error 100 at "read `name`" on a read error.
size_t ReadFully(int fd, char* data, size_t size, const std::string& name, long long offset = -1);

// Writes the `size` bytes at `data` to `fd`, going on after short writes and EINTR, and
// stops quietly at the first failure; the bytes written. Async-signal-safe: for the
// handlers that have a last word to put out as a program ends.
size_t WriteFromSignal(int fd, const char* data, size_t size);

}  // namespace platform
