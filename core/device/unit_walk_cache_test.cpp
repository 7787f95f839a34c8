/*
 * Pins two promises of UnitWalkCache: a stored walk is shared for just under ten seconds, and each
 * change of a unit moves its generation on. A manual clock makes the age exact, with no real
 * waiting.
 */
#include "core/device/unit_walk_cache.h"

#include <gtest/gtest.h>

#include "testing/fake_time.h"

namespace vexan::core {
namespace {

using namespace std::chrono_literals;
using ManualClock = vexan::testing::ManualMonotonicClock;

std::vector<RioFile> one_file() {
  RioFile file;
  file.file_no = 7;
  file.type = kFileTypeMpg3;
  return {file};
}

TEST(UnitWalkCache, AnswersTheSharedWalkWhileFresh) {
  ManualClock clock;
  UnitWalkCache cache(clock);
  EXPECT_FALSE(cache.fresh(0));
  cache.store(0, one_file());
  // At 9999 ms the walk is still fresh; the 1 ms added below makes 10000 and ends that, yet the
  // unit still counts as filled.
  clock.advance(9999ms);
  const auto first = cache.fresh(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->files->at(0).file_no, 7u);
  EXPECT_EQ(cache.fresh(0)->files, first->files) << "one walk, not a copy per reader";
  EXPECT_FALSE(cache.fresh(1));
  clock.advance(1ms);
  EXPECT_FALSE(cache.fresh(0));
  EXPECT_TRUE(cache.filled(0));
}

TEST(UnitWalkCache, EveryChangeOfAUnitRaisesItsGeneration) {
  ManualClock clock;
  UnitWalkCache cache(clock);
  const std::uint64_t before = cache.store(1, one_file());
  EXPECT_EQ(cache.fresh(1)->generation, before);
  cache.invalidate(1);
  EXPECT_FALSE(cache.filled(1));
  EXPECT_EQ(cache.generation(1), before + 1);
  EXPECT_EQ(cache.generation(0), 0u);
  // clear() raises both slots, even unit 0 that never held a walk: 0 becomes 1.
  cache.clear();
  EXPECT_EQ(cache.generation(0), 1u);
  EXPECT_EQ(cache.generation(1), before + 2);
  EXPECT_EQ(cache.store(2, one_file()), 0u) << "units without a slot are never kept";
  EXPECT_FALSE(cache.fresh(2));
}

}  // namespace
}  // namespace vexan::core
