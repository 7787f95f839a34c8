#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vexan::core::testing {

using ByteVector = std::vector<std::uint8_t>;

inline ByteVector bytes_of(std::string_view text) {
  return ByteVector(text.begin(), text.end());
}

enum class FrameSize { kPlain, kSynchsafe };

// One frame: id, big-endian size (plain as in v2.3, or synchsafe as in v2.4), two flag bytes,
// body.
inline ByteVector id3_frame(std::string_view id, const ByteVector& body,
                            FrameSize form = FrameSize::kPlain) {
  ByteVector frame = bytes_of(id);
  const auto size = static_cast<std::uint32_t>(body.size());
  const int bits = form == FrameSize::kPlain ? 8 : 7;
  const std::uint32_t mask = form == FrameSize::kPlain ? 0xFF : 0x7F;
  for (const int byte : {3, 2, 1, 0}) {
    frame.push_back(static_cast<std::uint8_t>((size >> (byte * bits)) & mask));
  }
  frame.insert(frame.end(), {0, 0});
  frame.insert(frame.end(), body.begin(), body.end());
  return frame;
}

// A text frame body in encoding 3 (UTF-8).
inline ByteVector utf8_text(std::string_view text) {
  ByteVector body{3};
  body.insert(body.end(), text.begin(), text.end());
  return body;
}

// The ten header bytes of an ID3v2 tag declaring `size` bytes of frames.
inline ByteVector id3_header(std::uint32_t size, std::uint8_t version = 3) {
  return {'I',
          'D',
          '3',
          version,
          0,
          0,
          static_cast<std::uint8_t>((size >> 21) & 0x7F),
          static_cast<std::uint8_t>((size >> 14) & 0x7F),
          static_cast<std::uint8_t>((size >> 7) & 0x7F),
          static_cast<std::uint8_t>(size & 0x7F)};
}

// A tag of the given frames, padded with zeros to `size` bytes when that is larger.
inline ByteVector id3_tag(const std::vector<ByteVector>& frames, std::uint32_t size = 0,
                          std::uint8_t version = 3) {
  ByteVector content;
  for (const auto& frame : frames) content.insert(content.end(), frame.begin(), frame.end());
  if (content.size() < size) content.resize(size, 0);
  const ByteVector header = id3_header(static_cast<std::uint32_t>(content.size()), version);
  ByteVector tag(header.size() + content.size(), 0);
  std::copy(header.begin(), header.end(), tag.begin());
  std::copy(content.begin(), content.end(),
            tag.begin() + static_cast<std::ptrdiff_t>(header.size()));
  return tag;
}

}  // namespace vexan::core::testing
