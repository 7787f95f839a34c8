#include "core/mp3/probe_mp3.h"

#include <algorithm>

#include "core/id3/tag_header.h"
#include "core/mp3/mpeg_frame_header.h"

namespace vexan::core {

Mp3Info probe_mp3(std::span<const std::uint8_t> data) {
  std::size_t start = 0;
  if (const auto tag_size = id3v2_declared_size(data)) {
    start = std::size_t{*tag_size} + kId3HeaderSize;
    if (start > data.size()) return {};
  }
  const auto audio = data.subspan(start);
  const std::size_t n = audio.size();

  Mp3Info info;
  std::uint64_t total_us = 0;
  std::size_t pos = 0;
  while (pos + 4 <= n) {
    if (audio[pos] != 0xFF) {
      // Only a 0xFF byte can start a header.
      const auto next = std::find(audio.begin() + static_cast<std::ptrdiff_t>(pos) + 1, audio.end(),
                                  std::uint8_t{0xFF});
      pos = static_cast<std::size_t>(next - audio.begin());
      continue;
    }
    const auto header = parse_mpeg_frame_header(audio.subspan(pos).first<4>());
    if (!header) {
      ++pos;
      continue;
    }
    if (info.found == 0) {
      info.found = 1;
      info.sample_rate = header->sample_rate;
      info.bitrate = header->bitrate_kbps;
      info.layer = header->layer;
      info.channels = header->channels;
    }
    total_us += header->duration_us;
    pos += header->frame_length;
  }
  if (info.found == 1) info.duration = static_cast<std::uint32_t>(total_us / 1000000);
  return info;
}

}  // namespace vexan::core
