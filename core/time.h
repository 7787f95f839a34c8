#pragma once

#include <chrono>

namespace vexan::core {

// Pauses between retries go through a Sleeper so that tests can count them instead of waiting.
class Sleeper {
 public:
  virtual ~Sleeper() = default;
  virtual void sleep_for(std::chrono::milliseconds duration) = 0;
};

// The wall clock (seconds since 1970 for the handshake and for `mod_date`).
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() const = 0;
};

// A steady clock for freshness checks such as the song cache's.
class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual std::chrono::steady_clock::time_point now() const = 0;
};

class RealSleeper final : public Sleeper {
 public:
  void sleep_for(std::chrono::milliseconds duration) override;
};

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override {
    return std::chrono::system_clock::now();
  }
};

class SteadyClock final : public MonotonicClock {
 public:
  std::chrono::steady_clock::time_point now() const override {
    return std::chrono::steady_clock::now();
  }
};

// Process-wide real instances for callers that have nothing to inject.
Sleeper& real_sleeper();
const Clock& system_clock();
const MonotonicClock& steady_clock();

}  // namespace vexan::core
