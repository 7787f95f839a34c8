#pragma once

#include <chrono>
#include <cstdint>
#include <deque>

namespace vexan::webdav {

// The least rate at which a request body must arrive, averaged over a sliding window, so that
// clients trickling a few bytes at a time cannot hold connections (and with them the share).
struct BodyPaceLimit {
  std::uint64_t bytes_per_second = 1024;
  std::chrono::milliseconds window{15'000};
};

// Watches one body as it arrives. A body is too slow once a whole window has passed since
// its reading began and fewer than `bytes_per_second` times the window arrived in the last
// window.
class BodyPace {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  BodyPace(BodyPaceLimit limit, TimePoint start);
  // `total` is every byte of the body that has arrived by `now`.
  void record(TimePoint now, std::uint64_t total);
  bool too_slow(TimePoint now) const;

 private:
  struct Sample {
    TimePoint at;
    std::uint64_t total;
  };
  // The bytes that had arrived by `at`, as far as the samples tell (never more than arrived).
  std::uint64_t arrived_by(TimePoint at) const;

  const BodyPaceLimit limit_;
  const TimePoint start_;
  std::deque<Sample> samples_;
};

}  // namespace vexan::webdav
