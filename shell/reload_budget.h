#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace vexan::shell {

// How often the page may be reloaded after its web process ended: a few times within a
// window of time, so a page that crashes at once on every load ends in a question to the user
// instead of a reload loop.
class ReloadBudget {
 public:
  using Clock = std::chrono::steady_clock;

  ReloadBudget(std::size_t reloads, Clock::duration window);

  // True (and the reload is counted) when fewer than the allowed reloads happened within the
  // window before `now`.
  bool try_take(Clock::time_point now);

  // The user chose to reload after all: the count starts afresh.
  void reset() { taken_.clear(); }

 private:
  std::size_t reloads_;
  Clock::duration window_;
  std::deque<Clock::time_point> taken_;
};

}  // namespace vexan::shell
