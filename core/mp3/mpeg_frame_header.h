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

// A free-format frame's header (bit-rate index 0): it names its stream but not its length,
// which stays the same from frame to frame apart from the padding.
struct FreeFormatHeader {
  MpegFrameHeader stream;     // bit rate, length and duration unknown (0)
  std::uint32_t padding = 0;  // bytes this frame adds to the stream's length: 0, or one slot
};

// The free-format header in the first four bytes, or none when they hold another header or
// none at all.
std::optional<FreeFormatHeader> parse_free_format_header(std::span<const std::uint8_t, 4> bytes);

// Whether two headers belong to one stream: a stream keeps its version, layer, sample rate and
// channel count from frame to frame.
bool same_stream(const MpegFrameHeader& a, const MpegFrameHeader& b);

}  // namespace vexan::core
