#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vexan::core {

inline constexpr std::size_t kId3HeaderSize = 10;
// Larger declared sizes are not believed: such data is read as if it had no tag.
inline constexpr std::uint32_t kId3MaxTagSize = 0x1000000;

// The synchsafe tag size of a leading ID3v2 header ("ID3" and at least ten bytes), when
// it is believable. Version and flags are not read.
inline std::optional<std::uint32_t> id3v2_declared_size(std::span<const std::uint8_t> data) {
  if (data.size() < kId3HeaderSize || data[0] != 'I' || data[1] != 'D' || data[2] != '3') {
    return std::nullopt;
  }
  const std::uint32_t size = (std::uint32_t{data[6]} & 0x7F) << 21 |
                             (std::uint32_t{data[7]} & 0x7F) << 14 |
                             (std::uint32_t{data[8]} & 0x7F) << 7 | (std::uint32_t{data[9]} & 0x7F);
  if (size > kId3MaxTagSize) return std::nullopt;
  return size;
}

// The bytes after a leading ID3v2 tag of believable size (all of them without one), or none
// when that tag claims more bytes than the data holds.
inline std::optional<std::span<const std::uint8_t>> bytes_after_id3v2(
    std::span<const std::uint8_t> data) {
  const auto size = id3v2_declared_size(data);
  if (!size) return data;
  const std::size_t start = std::size_t{*size} + kId3HeaderSize;
  if (start > data.size()) return std::nullopt;
  return data.subspan(start);
}

}  // namespace vexan::core

namespace vexan::core {

// The tag size S when the data holds a whole believable tag: 10 + S bytes at most the data.
inline std::optional<std::uint32_t> id3v2_tag_size(std::span<const std::uint8_t> data) {
  const auto size = id3v2_declared_size(data);
  if (!size || kId3HeaderSize + std::size_t{*size} > data.size()) return std::nullopt;
  return size;
}

}  // namespace vexan::core
