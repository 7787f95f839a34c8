#pragma once

#include <cstdint>
#include <vector>

#include "core/mp3/mpeg_frame_header.h"

namespace vexan::core::testing {

// A frame of `header`'s length: the four header bytes, then zeros (which hold no sync).
inline std::vector<std::uint8_t> make_frame(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
  const std::uint8_t header_bytes[4] = {0xFF, b1, b2, b3};
  const auto header = parse_mpeg_frame_header(std::span<const std::uint8_t, 4>(header_bytes));
  std::vector<std::uint8_t> frame(header ? header->frame_length : 4, 0);
  std::copy(std::begin(header_bytes), std::end(header_bytes), frame.begin());
  return frame;
}

inline void append_frames(std::vector<std::uint8_t>& out, std::size_t count, std::uint8_t b1,
                          std::uint8_t b2, std::uint8_t b3) {
  const auto frame = make_frame(b1, b2, b3);
  for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), frame.begin(), frame.end());
}

// MPEG-1 Layer III, 128 kbps, 44100 Hz.
inline constexpr std::uint8_t kMpeg1Layer3 = 0xFB;
inline constexpr std::uint8_t k128kbps44100 = 0x90;

}  // namespace vexan::core::testing
