/*
 * Compares the serialised text of whole playback states, so key order, number form and null
 * handling are checked together.
 */
#include "audio/playback_state_json.h"

#include <gtest/gtest.h>

#include <limits>

namespace vexan::audio {
namespace {

TEST(PlaybackStateJsonTest, KeysInOrderAndNumbersInTheirShortestFloatForm) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    PlaybackState state;
    std::string json;
  };
  // Widened directly to double, 0.1f would print as 0.10000000149011612; the expected 0.1 shows
  // that the float's own shortest text is kept. 16777216 is 2^24, the end of the range where a
  // float holds every integer.
  const std::vector<Case> cases = {
      {{false, 0.0f, 0.0f, false},
       R"({"is_playing":false,"position":0.0,"duration":0.0,"is_loading":false})"},
      {{true, 12.5f, 215.0f, false},
       R"({"is_playing":true,"position":12.5,"duration":215.0,"is_loading":false})"},
      {{true, 0.1f, 3.333f, true},
       R"({"is_playing":true,"position":0.1,"duration":3.333,"is_loading":true})"},
      {{false, 4294967.5f, 16777216.0f, false},
       R"({"is_playing":false,"position":4294967.5,"duration":16777216.0,"is_loading":false})"},
      {{false, nan, inf, false},
       R"({"is_playing":false,"position":null,"duration":null,"is_loading":false})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(playback_state_to_json(c.state).dump(), c.json);
  }
}

}  // namespace
}  // namespace vexan::audio
