#pragma once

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

}  // namespace vexan::audio
