#pragma once

#include <cstdint>

namespace vexan::core::testing {

// A small linear congruential generator, so that random-input tests repeat exactly.
class SeededRandom {
 public:
  explicit SeededRandom(std::uint32_t seed) : state_(seed) {}

  std::uint32_t next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  std::uint8_t next_byte() { return static_cast<std::uint8_t>(next() >> 16); }

 private:
  std::uint32_t state_;
};

}  // namespace vexan::core::testing
