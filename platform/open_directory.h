// A directory held open, for opening the files in it by their names alone.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// A directory held open, so that the files in it are opened by their names alone
// (without the path being looked up again for every file). Not open when the directory
// cannot be opened: `error()` tells why.
class OpenDirectory {
 public:
  explicit OpenDirectory(const std::filesystem::path& host_dir);
  ~OpenDirectory();
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int error() const { return error_; }
  int fd() const { return fd_; }
  const std::string& host_path() const { return host_path_; }

 private:
  std::string host_path_;
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace platform
