#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/bytes.h"

namespace vexan::audio {

// A seekable reader over a song held in memory, for the decoders' I/O callbacks. The bytes
// are shared so that several decoders can look at one song without copying it.
class MemoryReader {
 public:
  explicit MemoryReader(std::shared_ptr<const core::Bytes> bytes) : bytes_(std::move(bytes)) {}

  std::int64_t size() const { return static_cast<std::int64_t>(bytes_->size()); }
  std::int64_t tell() const { return position_; }
  // Copies up to `length` bytes from the current position; answers how many.
  std::size_t read(void* destination, std::size_t length);
  // `whence` is SEEK_SET, SEEK_CUR or SEEK_END. Answers the new position, or -1 (and stays)
  // for a target before the start or an unknown `whence`. A target past the end is allowed
  // and reads nothing.
  std::int64_t seek(std::int64_t offset, int whence);

 private:
  std::shared_ptr<const core::Bytes> bytes_;
  std::int64_t position_ = 0;
};

}  // namespace vexan::audio
