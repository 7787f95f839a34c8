#pragma once

#include <cstdint>
#include <span>

namespace vexan::core {

// What the frame scan found in a song. When `found` is 0 the other fields mean nothing.
struct Mp3Info {
  std::uint32_t found = 0;
  // Whole seconds: the summed frame durations, truncated.
  std::uint32_t duration = 0;
  // The rest describe the first frame, except that the bit rate of a song whose frames differ in
  // bit rate (VBR) is the average over its audio frames.
  std::uint32_t sample_rate = 0;
  std::uint32_t bitrate = 0;  // kbps
  std::uint8_t layer = 0;
  std::uint8_t channels = 0;

  bool operator==(const Mp3Info&) const = default;
};

// Skips a leading ID3v2 tag and steps through the MPEG audio frames after it, frame by frame,
// searching byte by byte only where no header stands; a header found by searching counts only
// when the next two frames of its stream follow it, as far as the data holds them (a frame that
// ends with the data needs none). A file of another audio format (Ogg, FLAC, WAV, M4A, ...; see
// opens_other_audio_format) holds no frames. Never fails; allocates nothing.
Mp3Info probe_mp3(std::span<const std::uint8_t> data);

// Whether the scan of probe_mp3 finds a frame at all; it stops at the first, so a whole song is
// not stepped through to learn that it holds audio.
bool holds_mpeg_frame(std::span<const std::uint8_t> data);

}  // namespace vexan::core
