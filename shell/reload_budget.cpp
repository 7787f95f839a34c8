/*
 * Limits reloads in a sliding window by keeping the times of the granted ones, oldest first;
 * refused requests are not stored.
 */
#include "shell/reload_budget.h"

namespace vexan::shell {

ReloadBudget::ReloadBudget(std::size_t reloads, Clock::duration window)
    : reloads_(reloads), window_(window) {}

bool ReloadBudget::try_take(Clock::time_point now) {
  while (!taken_.empty() && now - taken_.front() >= window_) taken_.pop_front();
  // With 3 per 60 s and grants at 0, 10 and 20 s, a request at 59 s is refused, while at 60 s the
  // first grant has expired and it passes.
  if (taken_.size() >= reloads_) return false;
  taken_.push_back(now);
  return true;
}

}  // namespace vexan::shell
