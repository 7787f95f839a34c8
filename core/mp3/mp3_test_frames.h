#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/mp3/mpeg_frame_header.h"
#include "core/titles/seeded_random.h"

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

// `count` free-format frames (MPEG-1 Layer III, 44100 Hz, bit-rate index 0) of `length` bytes,
// every second one padded by a byte; each frame's audio is seeded noise without 0xFF, the
// same for every frame when `repeat` is set.
inline std::vector<std::uint8_t> free_format_frames(std::size_t count, std::size_t length,
                                                    bool repeat = false) {
  SeededRandom random(34);
  std::vector<std::uint8_t> body(length);
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < count; ++i) {
    if (i == 0 || !repeat) {
      for (auto& b : body) b = random.next_byte() & 0x7F;
    }
    const bool padded = !repeat && i % 2 == 1;
    out.insert(out.end(), {0xFF, kMpeg1Layer3, std::uint8_t(padded ? 0x02 : 0x00), 0x00});
    out.insert(out.end(), body.begin() + 4, body.end());
    if (padded) out.push_back(0x00);
  }
  return out;
}

inline std::vector<std::uint8_t> concat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace vexan::core::testing
