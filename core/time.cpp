/*
 * Hands out the real sleeper and clocks as function-local statics, each built once at its first
 * use and shared by later callers.
 */
#include "core/time.h"

#include <thread>

namespace vexan::core {

void RealSleeper::sleep_for(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

Sleeper& real_sleeper() {
  static RealSleeper sleeper;
  return sleeper;
}

const Clock& system_clock() {
  static const SystemClock clock;
  return clock;
}

const MonotonicClock& steady_clock() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace vexan::core
