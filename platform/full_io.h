// Reads and writes that go on through short counts and EINTR, shared by the readers and
// writers of this layer.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Reads up to `size` bytes of `fd` into `data`, from `offset` (or from the file's position
// when `offset` is negative), going on after short reads and EINTR; fewer bytes only at the
// end of the data. Run-time error 100 at "read `name`" on a read error.
size_t ReadFully(int fd, char* data, size_t size, const std::string& name, long long offset = -1);

// Writes the `size` bytes at `data` to `fd`, going on after short writes and EINTR, and
// stops quietly at the first failure; the bytes written. Async-signal-safe: for the
// handlers that have a last word to put out as a program ends.
size_t WriteFromSignal(int fd, const char* data, size_t size);

}  // namespace platform
