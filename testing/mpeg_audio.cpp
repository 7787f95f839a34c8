#include "testing/mpeg_audio.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace vexan::testing {
namespace {

// An MPEG-2 Layer III frame at 24000 Hz holds 576 samples: 3 bytes per kbps, 24 bytes for each
// 8 kbps step of its bit rate, plus one byte when its padding bit is set.
constexpr std::size_t kBytesPerStep = 24;

// The 8 kbps steps of the bit-rate indexes 1 to 14 (8 to 160 kbps).
constexpr std::array<std::size_t, 14> kStepsOfIndex = {1, 2,  3,  4,  5,  6,  7,
                                                       8, 10, 12, 14, 16, 18, 20};

constexpr std::uint8_t kSync = 0xFF;
constexpr std::uint8_t kMpeg2Layer3NoCrc = 0xF3;
constexpr std::uint8_t kRate24000 = 0x04;
constexpr std::uint8_t kPadded = 0x02;
constexpr std::uint8_t kJointStereo = 0x40;

struct Frame {
  std::uint8_t index;  // bit-rate index
  bool padded;
};

// The largest bit rate (by index) of at most `steps` steps.
std::uint8_t largest_index_within(std::size_t steps) {
  std::uint8_t index = 1;
  while (index < kStepsOfIndex.size() && kStepsOfIndex[index] <= steps) ++index;
  return index;
}

// Frames for size = 24 * steps + padded bytes: mostly 160 kbps, the bit rates falling at the
// end to fill the length exactly, and the first `padded` frames padded. Each frame leaves at
// least one step for every padded frame still to come.
std::vector<Frame> frames_of(std::size_t size) {
  std::size_t steps_left = size / kBytesPerStep;
  const std::size_t padded = size % kBytesPerStep;
  std::vector<Frame> frames;
  while (steps_left > 0) {
    const std::size_t padded_after = padded > frames.size() + 1 ? padded - frames.size() - 1 : 0;
    const std::uint8_t index = largest_index_within(steps_left - padded_after);
    frames.push_back({index, frames.size() < padded});
    steps_left -= kStepsOfIndex[index - 1];
  }
  return frames;
}

// Noise that repeats exactly for one seed. Its bytes are never 0xFF, so that the only sync
// bytes are the frames' own.
class Noise {
 public:
  explicit Noise(std::uint8_t seed) : state_((seed + 1u) * 0x9E3779B9u) {}
  // A byte other than `previous` (and 0xFF).
  std::uint8_t after(std::uint8_t previous) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<std::uint8_t>((previous + 1u + (state_ >> 24) % 254u) % 255u);
  }

 private:
  std::uint32_t state_;
};

}  // namespace

bool mpeg_audio_fits(std::size_t size) {
  const std::size_t steps = size / kBytesPerStep;
  return steps >= 1 && size % kBytesPerStep <= steps;
}

core::Bytes mpeg_audio(std::size_t size, std::uint8_t seed) {
  if (!mpeg_audio_fits(size)) {
    ADD_FAILURE() << "no MPEG audio is " << size << " bytes long (see mpeg_audio_fits)";
    return {};
  }
  Noise noise(seed);
  core::Bytes data;
  data.reserve(size);
  for (const Frame& frame : frames_of(size)) {
    const std::size_t end =
        data.size() + kStepsOfIndex[frame.index - 1] * kBytesPerStep + (frame.padded ? 1 : 0);
    data.insert(data.end(), {kSync, kMpeg2Layer3NoCrc,
                             static_cast<std::uint8_t>(frame.index << 4 | kRate24000 |
                                                       (frame.padded ? kPadded : 0)),
                             kJointStereo});
    while (data.size() < end) data.push_back(noise.after(data.back()));
  }
  return data;
}

}  // namespace vexan::testing
