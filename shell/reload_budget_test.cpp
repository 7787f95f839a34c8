#include "shell/reload_budget.h"

#include <gtest/gtest.h>

namespace vexan::shell {
namespace {

using namespace std::chrono_literals;
using Clock = ReloadBudget::Clock;

TEST(ReloadBudget, AllowsThreeReloadsInAnyMinute) {
  const Clock::time_point t0{};
  const struct {
    Clock::duration at;
    bool allowed;
  } steps[] = {
      {0s, true},
      {10s, true},
      {20s, true},
      {30s, false},  // a fourth within the minute of the
                     // first
      {59s, false},
      {60s, true},  // the first has left the window
      {61s, false},
      {70s, true},  // the second has left it too
      {71s, false},
      {200s, true},
      {201s, true},
      {202s, true},
      {203s, false},
  };
  ReloadBudget budget(3, 60s);
  for (const auto& step : steps) {
    EXPECT_EQ(budget.try_take(t0 + step.at), step.allowed)
        << "at " << std::chrono::duration_cast<std::chrono::seconds>(step.at).count() << " s";
  }
}

TEST(ReloadBudget, ResetStartsTheCountAfresh) {
  const Clock::time_point t0{};
  ReloadBudget budget(3, 60s);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(budget.try_take(t0 + std::chrono::seconds(i)));
  EXPECT_FALSE(budget.try_take(t0 + 5s));
  budget.reset();
  EXPECT_TRUE(budget.try_take(t0 + 6s));
}

}  // namespace
}  // namespace vexan::shell
