/*
 * Steps a manual clock through ProgressPace and compares each answer.
 */
#include "desktop/framework/progress_pace.h"

#include <gtest/gtest.h>

#include "testing/fake_time.h"

namespace vexan::desktop {
namespace {

using namespace std::chrono_literals;

TEST(ProgressPace, TellsTheFirstFigureThenOneAnIntervalAtMost) {
  testing::ManualMonotonicClock clock;
  ProgressPace pace(clock, 250ms);
  struct Step {
    std::chrono::milliseconds after;
    bool due;
  } const steps[] = {{0ms, true},    {0ms, false},  {249ms, false}, {1ms, true},
                     {100ms, false}, {200ms, true}, {1000ms, true}};
  // Steps add up: 249 ms is too early and 1 ms more makes exactly 250, which is due. The refusal
  // at 100 doesn't restart the wait, so 200 more makes 300.
  for (const Step& step : steps) {
    clock.advance(step.after);
    EXPECT_EQ(pace.due(), step.due) << "after " << step.after.count() << " ms more";
  }
}

}  // namespace
}  // namespace vexan::desktop
