#pragma once

#include <cstdint>

namespace vexan::audio {

// The layouts the output's converter can take: the headers of a song are outside input, and
// a channel count or rate beyond these would make the conversion fail later or never end.
inline constexpr int kMaxChannels = 8;
inline constexpr int kMinSampleRate = 1000;
inline constexpr int kMaxSampleRate = 768000;

inline bool playable_layout(long channels, long sample_rate) {
  return channels >= 1 && channels <= kMaxChannels && sample_rate >= kMinSampleRate &&
         sample_rate <= kMaxSampleRate;
}

// Whole seconds of `frames` at `sample_rate`; 0 for an unknown (negative) length.
inline std::uint32_t whole_seconds(std::int64_t frames, long sample_rate) {
  if (frames <= 0 || sample_rate <= 0) return 0;
  const std::int64_t seconds = frames / sample_rate;
  return seconds > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(seconds);
}

}  // namespace vexan::audio
