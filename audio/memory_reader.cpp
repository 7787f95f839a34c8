/*
 * Serves reads and seeks over a song in memory from one shared position.
 */
#include "audio/memory_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vexan::audio {

std::size_t MemoryReader::read(void* destination, std::size_t length) {
  // A seek may have gone past the end; the subtraction below would then turn negative and become a
  // huge size.
  if (position_ >= size()) return 0;
  const auto available = static_cast<std::size_t>(size() - position_);
  const std::size_t count = std::min(length, available);
  if (count > 0) std::memcpy(destination, bytes_->data() + position_, count);
  position_ += static_cast<std::int64_t>(count);
  return count;
}

std::int64_t MemoryReader::seek(std::int64_t offset, int whence) {
  std::int64_t base = 0;
  switch (whence) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = position_;
      break;
    case SEEK_END:
      base = size();
      break;
    default:
      return -1;
  }
  // Offsets come from the decoders' parsing of untrusted data: refuse anything that overflows.
  std::int64_t target = 0;
  // The position changes only after both checks: in 6 bytes, -7 from the end gives -1 and is
  // refused.
  if (__builtin_add_overflow(base, offset, &target) || target < 0) return -1;
  position_ = target;
  return position_;
}

}  // namespace vexan::audio
