#pragma once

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

 private:
  mutable std::mutex mutex_;
  std::vector<std::chrono::milliseconds> pauses_;
};

// A wall clock that always reads the same instant.
class FixedClock final : public core::Clock {
 public:
  explicit FixedClock(std::chrono::system_clock::time_point now) : now_(now) {}
  static FixedClock at_unix_seconds(long long seconds) {
    return FixedClock(std::chrono::system_clock::time_point(std::chrono::seconds(seconds)));
  }
  std::chrono::system_clock::time_point now() const override { return now_; }

 private:
  std::chrono::system_clock::time_point now_;
};

}  // namespace vexan::testing
