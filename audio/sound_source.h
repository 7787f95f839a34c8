#pragma once

#include <cstddef>
#include <span>

namespace vexan::audio {

// The channel count and rate of the open output; every source in the sink yields this.
struct OutputFormat {
  int channels = 2;
  int sample_rate = 48000;
};

// One sound in the sink's queue: interleaved float samples in the output's format.
class SoundSource {
 public:
  virtual ~SoundSource() = default;
  // Fills the front of `samples` from where the last call stopped; answers how many samples
  // were written, 0 once the sound has ended.
  virtual std::size_t read(std::span<float> samples) = 0;
};

}  // namespace vexan::audio
