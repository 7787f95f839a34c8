/*
 * Checks is_app_uri against a table of addresses, each paired with the expected verdict.
 */
#include "shell/app_origin.h"

#include <gtest/gtest.h>

namespace vexan::shell {
namespace {

TEST(AppOrigin, OnlyThePageTheProgramCarriesIsOurs) {
  struct Case {
    const char* uri;
    bool ours;
  };
  const Case cases[] = {
      {"vexan://app/index.html", true},
      {"vexan://app/", true},
      {"vexan://app", true},
      {"VEXAN://APP/index.html#/songs", true},
      {"vexan://app?x=1", true},
      {"vexan://app.evil.com/index.html", false},
      {"vexan://app@evil.com/", false},
      {"vexan://apps/", false},
      {"vexan://other/index.html", false},
      {"https://app/index.html", false},
      {"file:///home/user/song.mp3", false},
      {"about:blank", false},
      {"data:text/html,hi", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_app_uri(c.uri), c.ours) << c.uri;
  }
}

}  // namespace
}  // namespace vexan::shell
