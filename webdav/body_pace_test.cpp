/*
 * Feeds tables of arrivals to a fresh BodyPace and checks its verdict at one chosen moment, with
 * cases on both sides of the window's length and of the byte limit.
 */
#include "webdav/body_pace.h"

#include <gtest/gtest.h>

#include <vector>

namespace vexan::webdav {
namespace {

using namespace std::chrono_literals;

// `total` is cumulative, as record() expects, not the size of this arrival.
struct Arrival {
  std::chrono::milliseconds at;
  std::uint64_t total;
};

struct PaceCase {
  const char* name;
  std::vector<Arrival> arrivals;
  std::chrono::milliseconds checked_at;
  bool too_slow;
};

TEST(BodyPace, JudgesTheBytesOfTheLastWindowOnceAWholeWindowHasPassed) {
  // 1 KiB/s over 15 s: 15360 bytes are needed in every window.
  const BodyPaceLimit limit{1024, 15s};
  // In the 10 s case the window checked at 30 s opens at 15 s; the latest sample by then is 1000
  // at 10 s, so 3000 - 1000 = 2000 bytes count, too few. In the last case it opens at 2 s, and
  // 1'100'000 - 1'000'000 = 100'000 bytes are enough.
  const std::vector<PaceCase> cases = {
      {"nothing yet, window not over", {}, 14'999ms, false},
      {"nothing in a whole window", {}, 15s, true},
      {"all at once just after the start", {{1ms, 15'360}}, 15s, false},
      {"a byte short", {{1s, 15'359}}, 15s, true},
      {"1 KB every 10 s", {{10s, 1000}, {20s, 2000}, {30s, 3000}}, 30s, true},
      {"steady 2 KiB/s",
       {{5s, 10'240}, {10s, 20'480}, {15s, 30'720}, {20s, 40'960}, {25s, 51'200}},
       25s,
       false},
      {"fast, then stalled for a window",
       {{1s, 1'000'000}, {2s, 2'000'000}, {17s, 2'000'000}},
       17s,
       true},
      {"fast, stalled, then fast again",
       {{1s, 1'000'000}, {16s, 1'000'000}, {17s, 1'100'000}},
       17s,
       false},
  };
  for (const PaceCase& c : cases) {
    const auto start = std::chrono::steady_clock::time_point(100s);
    BodyPace pace(limit, start);
    for (const Arrival& arrival : c.arrivals) pace.record(start + arrival.at, arrival.total);
    // Repeats the last total at the moment of the check, so a stall appears as a sample that adds
    // nothing.
    pace.record(start + c.checked_at, c.arrivals.empty() ? 0 : c.arrivals.back().total);
    EXPECT_EQ(pace.too_slow(start + c.checked_at), c.too_slow) << c.name;
  }
}

}  // namespace
}  // namespace vexan::webdav
