/*
 * Checks the budget's arithmetic at its exact limits, and uses a counting callback to see when
 * freed memory is returned.
 */
#include "webdav/body_budget.h"

#include <gtest/gtest.h>

#include <optional>

namespace vexan::webdav {
namespace {

TEST(BodyBudget, ReservationsStayUnderTheCapAndAreGivenBackWithTheirBody) {
  BodyBudget budget(1000, [] {});
  std::optional<BodyReservation> first(budget);
  EXPECT_TRUE(first->hold(600));
  EXPECT_TRUE(first->hold(500));  // a smaller figure keeps what is held
  EXPECT_EQ(budget.held(), 600u);
  BodyReservation second(budget);
  // 600 held plus 401 would be 1001, one byte past the cap.
  EXPECT_FALSE(second.hold(401));
  EXPECT_EQ(second.held(), 0u);
  EXPECT_TRUE(second.hold(400));
  // One byte of growth is refused, since 600 and 400 fill the cap.
  EXPECT_FALSE(first->hold(601));
  EXPECT_EQ(budget.held(), 1000u);
  first.reset();
  EXPECT_EQ(budget.held(), 400u);
  // Asks the budget for 600 more, exactly the room that the first reservation left.
  EXPECT_TRUE(second.hold(1000));
}

TEST(BodyBudget, FreedMemoryIsReturnedOnceForEachLargeBodyOnly) {
  int returned = 0;
  BodyBudget budget(kBodyBudgetCap, [&] { ++returned; });
  { BodyReservation small(budget); }
  {
    BodyReservation small(budget);
    ASSERT_TRUE(small.hold(kLargeBodyBytes - 1));
  }
  EXPECT_EQ(returned, 0);
  {
    BodyReservation large(budget);
    ASSERT_TRUE(large.hold(kLargeBodyBytes));
    // Growing in two steps still counts as one body: the destructor looks once, at the final
    // share.
    ASSERT_TRUE(large.hold(2 * kLargeBodyBytes));
  }
  EXPECT_EQ(returned, 1);
  {
    BodyReservation large(budget);
    ASSERT_TRUE(large.hold(3 * kLargeBodyBytes));
  }
  EXPECT_EQ(returned, 2);
  EXPECT_EQ(budget.held(), 0u);
}

}  // namespace
}  // namespace vexan::webdav
