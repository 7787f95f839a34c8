#pragma once

#include "core/time.h"

namespace vexan::desktop {

// The clocks and the sleeper the command layer uses; tests inject their own.
struct CommandHostOptions {
  const core::Clock* clock = &core::system_clock();
  const core::MonotonicClock* monotonic_clock = &core::steady_clock();
  core::Sleeper* sleeper = &core::real_sleeper();
};

}  // namespace vexan::desktop
