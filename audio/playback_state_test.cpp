/*
 * Checks the millisecond conversions at their edges, and the position a reader sees before
 * playing, while playing and once the start instant is taken away. The position test moves its
 * clock by hand, so the expected values are exact.
 */
#include "audio/playback_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/audio_test_support.h"

namespace vexan::audio {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(ElapsedMsTest, CountsWholeMillisecondsAndNeverGoesBackward) {
  const std::chrono::steady_clock::time_point start{std::chrono::hours(10)};
  struct Case {
    std::string name;
    std::chrono::nanoseconds offset;
    std::uint32_t expected;
  };
  // The fraction is cut, not rounded: 12 s and 345,678,901 ns give 12,000 + 345. Of 2^32 + 7 ms
  // the 32-bit result keeps 7.
  const std::vector<Case> cases = {
      {"same instant", nanoseconds(0), 0},
      {"start after now", -seconds(5), 0},
      {"below a millisecond", nanoseconds(999'999), 0},
      {"seconds and a fraction", seconds(12) + nanoseconds(345'678'901), 12'345},
      {"wraps modulo 2^32", milliseconds(4'294'967'296LL + 7), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(elapsed_ms(start, start + c.offset), c.expected);
  }
}

TEST(DurationConversionTest, MultipliesInFloatTruncatesAndSaturates) {
  struct Case {
    float seconds;
    std::uint32_t expected;
  };
  // 4,294,967.040f is stored as 4,294,967.0, since floats of this size lie 0.5 apart. Its product
  // rounds to 4,294,967,040, the largest float below 2^32, so it still converts without
  // saturating.
  const std::vector<Case> cases = {
      {0.0f, 0},
      {215.0f, 215'000},
      {1.9999f, 1'999},
      {-3.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {4'294'967.040f, 4'294'967'040u},
      {5e9f, std::numeric_limits<std::uint32_t>::max()},
      {std::numeric_limits<float>::infinity(), std::numeric_limits<std::uint32_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(duration_secs_to_ms(c.seconds), c.expected);
  }
}

TEST(PlaybackValuesTest, ThePositionCountsTheClockOnlyWhilePlaying) {
  testing::ManualMonotonicClock clock;
  PlaybackValues values;
  EXPECT_EQ(values.read(clock), (PlaybackState{false, 0.0f, 0.0f, false}));

  values.duration_ms = 215'000;
  values.position_ms = 2'500;
  values.set_play_start(clock.now());
  clock.advance(seconds(10));
  // Not playing: the start instant is not looked at.
  EXPECT_EQ(values.read(clock), (PlaybackState{false, 2.5f, 215.0f, false}));

  values.is_playing = true;
  values.is_loading = true;
  // The 2,500 ms stored plus the 10 s advanced make 12.5 s.
  EXPECT_EQ(values.read(clock), (PlaybackState{true, 12.5f, 215.0f, true}));

  // Playing without a start instant (a state read in the middle of a command).
  EXPECT_TRUE(values.take_play_start().has_value());
  // The first take emptied the instant, so the position falls back to the stored 2,500 ms although
  // the playing flag is still set.
  EXPECT_FALSE(values.take_play_start().has_value());
  EXPECT_EQ(values.read(clock).position, 2.5f);
}

}  // namespace
}  // namespace vexan::audio
