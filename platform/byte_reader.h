// Files read as bytes, for the codec.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A file read as bytes, for the codec.
class ByteReader {
 public:
  ByteReader() = default;
  ~ByteReader();
  ByteReader(const ByteReader&) = delete;
  ByteReader& operator=(const ByteReader&) = delete;

  bool Open(std::string_view dos_path);
  bool IsOpen() const { return fd_ >= 0; }
  int error() const { return error_; }
  std::uint64_t Size() const;
  // Reads up to `size` bytes; 0 at the end; run-time error 100 on a read error.
  size_t Read(char* data, size_t size);
  // Goes on reading at byte `offset`; the run-time error when the file cannot seek.
  void Seek(std::uint64_t offset);
  void Close();

 private:
  int fd_ = -1;
  int error_ = 0;
  std::string name_;
};

}  // namespace platform
