/*
 * Checks conditions_hold() against a table of header pairs, for a free name and for a name that
 * holds a song. Strong and weak comparison are told apart by giving the same weak tag to both
 * headers: it matches in If-None-Match, which refuses, and does not match in If-Match, which
 * refuses too.
 */
#include "webdav/put_conditions.h"

#include <gtest/gtest.h>

namespace vexan::webdav {
namespace {

TEST(PutConditions, JudgeTheNamesCurrentTag) {
  const std::optional<std::string> none;
  const std::optional<std::string> song = "\"file-7-100\"";
  const struct {
    PutConditions conditions;
    // Held by reference, so `none` and `song` have to outlive the table.
    const std::optional<std::string>& current;
    bool holds;
  } cases[] = {
      {{}, none, true},
      {{}, song, true},
      {{.if_none_match = "*"}, none, true},
      {{.if_none_match = "*"}, song, false},
      {{.if_none_match = "\"file-7-100\""}, song, false},
      {{.if_none_match = "W/\"file-7-100\""}, song, false},
      {{.if_none_match = "\"file-8-100\""}, song, true},
      {{.if_match = "*"}, song, true},
      {{.if_match = "*"}, none, false},
      {{.if_match = "\"file-8-100\""}, song, false},
      {{.if_match = "\"x\", \"file-7-100\""}, song, true},
      {{.if_match = "W/\"file-7-100\""}, song, false},
      {{.if_match = "\"file-7-100\""}, none, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conditions_hold(c.conditions, c.current), c.holds)
        << "If-Match: " << c.conditions.if_match << " If-None-Match: " << c.conditions.if_none_match
        << " current: " << c.current.value_or("(none)");
  }
}

}  // namespace
}  // namespace vexan::webdav
