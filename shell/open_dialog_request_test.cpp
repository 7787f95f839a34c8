/*
 * Checks the three functions around the native open dialog without opening one: page options
 * parsed into a request, chosen paths turned into the JSON answer, and an extension turned into a
 * glob. Much of the input is malformed, because the reader falls back to defaults or drops an
 * entry instead of failing the call.
 */
#include "shell/open_dialog_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vexan::shell {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;

TEST(OpenDialogRequest, ReadsThePagesOptions) {
  const auto request = open_dialog_request_from_json(json::parse(R"({
    "title": "选择 MP3 文件", "multiple": true,
    "filters": [{"name": "MP3", "extensions": ["mp3", "*", "../x", 3]}, {"name": "empty"}]
  })"));
  EXPECT_EQ(request.title, "选择 MP3 文件");
  EXPECT_TRUE(request.multiple);
  EXPECT_FALSE(request.directory);
  // Two filters go in and one comes out: the second has no extensions list, so it is dropped
  // whole.
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].name, "MP3");
  EXPECT_THAT(request.filters[0].extensions, ElementsAre("mp3"));
}

TEST(OpenDialogRequest, AnythingButAnObjectGivesTheDefaults) {
  for (const json& options : {json(nullptr), json("x"), json::array()}) {
    const auto request = open_dialog_request_from_json(options);
    EXPECT_TRUE(request.title.empty());
    EXPECT_FALSE(request.multiple);
    EXPECT_FALSE(request.directory);
    EXPECT_TRUE(request.filters.empty());
  }
}

TEST(OpenDialogRequest, AnswerFollowsTheMultipleOption) {
  EXPECT_EQ(open_dialog_answer({}, false), json(nullptr));
  EXPECT_EQ(open_dialog_answer({}, true), json(nullptr));
  EXPECT_EQ(open_dialog_answer({"/a.mp3", "/b.mp3"}, false), json("/a.mp3"));
  EXPECT_EQ(open_dialog_answer({"/a.mp3", "/b.mp3"}, true), json({"/a.mp3", "/b.mp3"}));
}

TEST(OpenDialogRequest, ExtensionPatternMatchesAnyLetterCase) {
  EXPECT_EQ(extension_pattern("mp3"), "*.[mM][pP]3");
  EXPECT_EQ(extension_pattern("Mp3"), "*.[mM][pP]3");
}

}  // namespace
}  // namespace vexan::shell
