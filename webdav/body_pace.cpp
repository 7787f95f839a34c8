/*
 * Keeps running totals of one body with their times, and judges its rate by subtracting the total
 * at the window's start from the latest one.
 */
#include "webdav/body_pace.h"

namespace vexan::webdav {

BodyPace::BodyPace(BodyPaceLimit limit, TimePoint start) : limit_(limit), start_(start) {
  samples_.push_back({start, 0});
}

void BodyPace::record(TimePoint now, std::uint64_t total) {
  samples_.push_back({now, total});
  // Only the latest sample at or before the window's start is needed of the older ones.
  const TimePoint window_start = now - limit_.window;
  while (samples_.size() > 1 && samples_[1].at <= window_start) samples_.pop_front();
}

// Stops at the first later sample, so samples must be recorded in time order.
std::uint64_t BodyPace::arrived_by(TimePoint at) const {
  std::uint64_t total = 0;
  for (const Sample& sample : samples_) {
    if (sample.at > at) break;
    total = sample.total;
  }
  return total;
}

bool BodyPace::too_slow(TimePoint now) const {
  if (now - start_ < limit_.window) return false;
  // The window counts milliseconds, hence the division: 1024 * 15000 / 1000 = 15360 bytes.
  const std::uint64_t need =
      limit_.bytes_per_second * static_cast<std::uint64_t>(limit_.window.count()) / 1000;
  const std::uint64_t in_window = samples_.back().total - arrived_by(now - limit_.window);
  return in_window < need;
}

}  // namespace vexan::webdav
