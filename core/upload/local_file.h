#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "core/bytes.h"
#include "core/result.h"

namespace vexan::core {

// The name a local file is uploaded under: the path's last component, or "unknown.mp3" when
// the path has none or it is not valid UTF-8.
std::string upload_file_name(const std::filesystem::path& path);

// The path as text for logs, with invalid UTF-8 replaced.
std::string path_display(const std::filesystem::path& path);

// A local file's bytes, read whole. The buffer is filled by the read alone: a song of 50 MB
// is not first zero-filled only to be overwritten.
class FileBytes {
 public:
  FileBytes() = default;
  ByteView view() const { return {data_.get(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Room for at least `capacity` bytes, keeping the first `size()`.
  void reserve(std::size_t capacity);
  // Where the next bytes go; `added` of them are then counted in.
  std::uint8_t* end() { return data_.get() + size_; }
  std::size_t room() const { return capacity_ - size_; }
  void added(std::size_t count) { size_ += count; }

 private:
  std::unique_ptr<std::uint8_t[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The whole file. A failure, running out of memory for a huge file included, is
// CoreError::Io carrying the system's text.
Result<FileBytes> read_local_file(const std::filesystem::path& path);

}  // namespace vexan::core
