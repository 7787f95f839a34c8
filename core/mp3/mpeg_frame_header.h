#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace vexan::core {

enum class MpegVersion : std::uint8_t { kMpeg1, kMpeg2, kMpeg25 };

// What one MPEG audio frame header says, with the frame's length and play time.
struct MpegFrameHeader {
  MpegVersion version = MpegVersion::kMpeg1;
  std::uint8_t layer = 0;  // 1, 2 or 3
  std::uint32_t bitrate_kbps = 0;
  std::uint32_t sample_rate = 0;
  std::uint8_t channels = 0;  // 1 for single channel, else 2
  std::uint32_t frame_length = 0;
  std::uint32_t duration_us = 0;
};

// The header in the first four bytes, or none when they do not hold one (no sync, a reserved
// version, layer or sampling index, or a free-format or forbidden bit-rate index). Only the
// fields that decide the length and time are examined.
std::optional<MpegFrameHeader> parse_mpeg_frame_header(std::span<const std::uint8_t, 4> bytes);

}  // namespace vexan::core
