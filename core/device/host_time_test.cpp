/*
 * Checks mod_date_now with a clock fixed at a chosen moment: whole seconds pass through, only the
 * low 32 bits are kept, and a moment before 1970 gives 0.
 */
#include "core/device/host_time.h"

#include <gtest/gtest.h>

#include "testing/fake_time.h"

namespace vexan::core {
namespace {

using testing::FixedClock;

TEST(ModDateNow, WholeSecondsTruncatedTo32BitsAndZeroBefore1970) {
  struct Case {
    long long seconds;
    std::uint32_t expected;
  };
  // 0x1'0000'0005 is 2^32 + 5, so 5 is left after the cut.
  for (const Case c : {Case{0, 0}, Case{1'700'000'000, 1'700'000'000}, Case{0x1'0000'0005LL, 5},
                       Case{-1, 0}, Case{-100'000, 0}}) {
    EXPECT_EQ(mod_date_now(FixedClock::at_unix_seconds(c.seconds)), c.expected) << c.seconds;
  }
}

TEST(ModDateNow, FractionsOfASecondAreDropped) {
  const FixedClock clock(std::chrono::system_clock::time_point(std::chrono::milliseconds(2'999)));
  EXPECT_EQ(mod_date_now(clock), 2u);
}

}  // namespace
}  // namespace vexan::core
