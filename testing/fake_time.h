#pragma once

// The clocks and the sleeper of tests: time stands still or moves only when the test moves
// it, and pauses return at once and are counted.

#include <chrono>
#include <mutex>
#include <vector>

#include "core/time.h"

namespace vexan::testing {

// A Sleeper that returns at once and remembers every pause asked of it.
class CountingSleeper final : public core::Sleeper {
 public:
  void sleep_for(std::chrono::milliseconds duration) override {
    const std::lock_guard lock(mutex_);
    pauses_.push_back(duration);
  }
  std::vector<std::chrono::milliseconds> pauses() const {
    const std::lock_guard lock(mutex_);
    return pauses_;
  }
  int count() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(pauses_.size());
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::chrono::milliseconds> pauses_;
};

// A wall clock that always reads the same instant: 1700000000 s after 1970 unless told.
class FixedClock final : public core::Clock {
 public:
  FixedClock()
      : FixedClock(std::chrono::system_clock::time_point(std::chrono::seconds(kUnixSeconds))) {}
  explicit FixedClock(std::chrono::system_clock::time_point now) : now_(now) {}
  static FixedClock at_unix_seconds(long long seconds) {
    return FixedClock(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
  }
  std::chrono::system_clock::time_point now() const override { return now_; }

 private:
  static constexpr long long kUnixSeconds = 1'700'000'000;
  std::chrono::system_clock::time_point now_;
};

// A monotonic clock that moves only when the test moves it, and otherwise holds still; or,
// once told, moves on by a step after each reading, as time passes in a job that reads it.
class ManualMonotonicClock final : public core::MonotonicClock {
 public:
  std::chrono::steady_clock::time_point now() const override {
    const std::lock_guard lock(mutex_);
    const auto read = now_;
    now_ += step_on_read_;
    return read;
  }
  void step_on_each_read(std::chrono::steady_clock::duration step) {
    const std::lock_guard lock(mutex_);
    step_on_read_ = step;
  }
  void advance(std::chrono::steady_clock::duration by) {
    const std::lock_guard lock(mutex_);
    now_ += by;
  }
  void go_back(std::chrono::steady_clock::duration by) {
    const std::lock_guard lock(mutex_);
    now_ -= by;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::chrono::steady_clock::time_point now_{std::chrono::hours(1000)};
  std::chrono::steady_clock::duration step_on_read_{};
};

}  // namespace vexan::testing
