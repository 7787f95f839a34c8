#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/bytes.h"

namespace vexan::core {

// Little-endian numbers of the player's records and playlist files (and of WAV files). Callers
// check bounds.
inline std::uint32_t read_le(ByteView bytes, std::size_t offset, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;) {
    value = (value << 8) | bytes[offset + i];
  }
  return value;
}

inline void write_le(std::span<std::uint8_t> bytes, std::size_t offset, std::size_t width,
                     std::uint32_t value) {
  for (std::size_t i = 0; i < width; ++i) {
    bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

inline std::uint32_t read_u32_le(ByteView bytes, std::size_t offset) {
  return read_le(bytes, offset, 4);
}

inline void write_u32_le(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
  write_le(bytes, offset, 4, value);
}

// Big-endian numbers, as MP4 files store them. Callers check bounds.
inline std::uint64_t read_be(ByteView bytes, std::size_t offset, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | bytes[offset + i];
  return value;
}

}  // namespace vexan::core
