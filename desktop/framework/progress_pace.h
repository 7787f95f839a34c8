#pragma once

#include <chrono>

#include "core/time.h"

namespace vexan::desktop {

// When a long job's next figure is worth a message to the page: the first time asked, then once
// at least `interval` has passed since the last one. Each message costs the page a redraw, and
// on the player's walk that work competes with the walk the page is waiting for.
class ProgressPace {
 public:
  ProgressPace(const core::MonotonicClock& clock, std::chrono::milliseconds interval)
      : clock_(clock), interval_(interval) {}

  bool due() {
    const auto now = clock_.now();
    if (told_ && now - last_ < interval_) return false;
    told_ = true;
    last_ = now;
    return true;
  }

 private:
  const core::MonotonicClock& clock_;
  const std::chrono::milliseconds interval_;
  bool told_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace vexan::desktop
