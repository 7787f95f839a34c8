#include "core/mp3/probe_mp3.h"

#include <algorithm>
#include <string_view>

#include "core/mp3/audio_to_scan.h"
#include "core/mp3/mpeg_frame_header.h"

namespace vexan::core {
namespace {

using Bytes = std::span<const std::uint8_t>;

std::optional<MpegFrameHeader> header_at(Bytes audio, std::size_t pos) {
  if (pos + 4 > audio.size()) return std::nullopt;
  return parse_mpeg_frame_header(audio.subspan(pos).first<4>());
}

// Headers of the same stream that must follow a header found by searching, where the data
// holds them.
constexpr int kConfirmingFrames = 2;

// A header found by searching is believed only when the next two frames of the same stream
// stand where the lengths say, as far as the data holds them: a frame that ends exactly where
// the data does needs nothing after it, and a confirming frame that runs past the end needs
// no other. Junk and other formats often hold a header-like group of bytes, now and then two
// that point at each other; three in a row almost never. A header whose own frame runs past
// the data, or that no header follows, is confirmed by nothing and is no frame.
bool confirmed_by_next_frame(Bytes audio, std::size_t pos, const MpegFrameHeader& header) {
  std::size_t frame_end = pos + header.frame_length;
  for (int confirmed = 0; confirmed < kConfirmingFrames; ++confirmed) {
    if (frame_end == audio.size()) return true;
    if (frame_end > audio.size()) return confirmed > 0;
    const auto next = header_at(audio, frame_end);
    if (!next) return confirmed > 0 && frame_end + 4 > audio.size();
    if (!same_stream(*next, header)) return false;
    frame_end += next->frame_length;
  }
  return true;
}

// Whether the frame is a Xing/Info (or VBRI) frame: an encoder's table of contents in the shape
// of a silent first frame, whose bit rate says nothing of the audio.
bool is_vbr_info_frame(Bytes audio, std::size_t pos, const MpegFrameHeader& header) {
  if (header.layer != 3) return false;
  const bool mono = header.channels == 1;
  const std::size_t side_info =
      header.version == MpegVersion::kMpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  const bool protected_by_crc = (audio[pos + 1] & 1) == 0;
  const auto tag_at = [&](std::size_t offset, std::string_view tag) {
    const std::size_t at = pos + offset;
    if (offset + 4 > header.frame_length || at + 4 > audio.size()) return false;
    return std::equal(tag.begin(), tag.end(), audio.begin() + static_cast<std::ptrdiff_t>(at));
  };
  const std::size_t xing_offset = 4 + (protected_by_crc ? 2 : 0) + side_info;
  return tag_at(xing_offset, "Xing") || tag_at(xing_offset, "Info") || tag_at(36, "VBRI");
}

// Bit rates over the audio frames: when they differ (VBR) the song's bit rate is their average.
struct BitrateTally {
  std::uint64_t audio_bytes = 0;
  std::uint64_t audio_us = 0;
  std::uint32_t first_kbps = 0;
  bool varies = false;

  void add(const MpegFrameHeader& header, bool audio) {
    if (first_kbps == 0) first_kbps = header.bitrate_kbps;
    varies = varies || header.bitrate_kbps != first_kbps;
    if (!audio) return;
    audio_bytes += header.frame_length;
    audio_us += header.duration_us;
  }

  std::uint32_t kbps() const {
    if (!varies || audio_us == 0) return first_kbps;
    return static_cast<std::uint32_t>((audio_bytes * 8000 + audio_us / 2) / audio_us);
  }
};

// The scan; with `first_only` it ends at the first frame, and only `found` is then to be read.
Mp3Info scan_frames(std::span<const std::uint8_t> data, bool first_only) {
  const auto to_scan = audio_to_scan(data);
  if (!to_scan) return {};
  const auto audio = *to_scan;
  const std::size_t n = audio.size();

  Mp3Info info;
  BitrateTally bitrates;
  std::uint64_t total_us = 0;
  std::size_t pos = 0;
  // Whether `pos` is where the previous frame ended (no search, no need to confirm).
  bool follows_frame = false;
  while (pos + 4 <= n) {
    if (audio[pos] != 0xFF) {
      // Only a 0xFF byte can start a header.
      const auto next = std::find(audio.begin() + static_cast<std::ptrdiff_t>(pos) + 1, audio.end(),
                                  std::uint8_t{0xFF});
      pos = static_cast<std::size_t>(next - audio.begin());
      follows_frame = false;
      continue;
    }
    const auto header = header_at(audio, pos);
    if (!header || (!follows_frame && !confirmed_by_next_frame(audio, pos, *header))) {
      ++pos;
      follows_frame = false;
      continue;
    }
    const bool first = info.found == 0;
    if (first) {
      info.found = 1;
      info.sample_rate = header->sample_rate;
      info.layer = header->layer;
      info.channels = header->channels;
      if (first_only) return info;
    }
    bitrates.add(*header, !(first && is_vbr_info_frame(audio, pos, *header)));
    total_us += header->duration_us;
    pos += header->frame_length;
    follows_frame = true;
  }
  if (info.found == 1) {
    info.duration = static_cast<std::uint32_t>(total_us / 1000000);
    info.bitrate = bitrates.kbps();
  }
  return info;
}

}  // namespace

Mp3Info probe_mp3(std::span<const std::uint8_t> data) {
  return scan_frames(data, false);
}

bool holds_mpeg_frame(std::span<const std::uint8_t> data) {
  return scan_frames(data, true).found == 1;
}

}  // namespace vexan::core
