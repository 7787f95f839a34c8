/*
 * Checks how "items" is read and how title results look as JSON. Reading is tested through the
 * command preview_slug, which covers the reader together with the failure text put around its
 * reasons. The result forms are tested by direct calls. Each table row gives the raw text of
 * "items" and either the full answer or the bare reason, which a helper wraps before comparing.
 */
#include "desktop/commands/title_forms.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/command_harness.h"

namespace vexan::desktop {
namespace {

using testing::Answer;
using testing::CommandHarness;

// Encodes the whole text as a JSON string, so quotes inside a reason, as in string "0", come out
// escaped just as in the real answer.
std::string invalid_items(const std::string& command, const std::string& reason) {
  return to_compact_json(Json("invalid args `items` for command `" + command + "`: " + reason));
}

TEST(RenameItemsArgument, ObjectsAndArraysAreReadAndBadElementsGiveTheirReasons) {
  CommandHarness harness;
  struct Case {
    std::string items;
    std::string answer;  // a JSON answer, or the reason of the failure
    bool ok;
  };
  // Several rows settle which failure wins: {"title":5} lacks two keys but reports the type of its
  // title. Unit 2 is accepted, because reading only asks that the number fits a u8. In the last
  // row the unknown key "extra" appears twice and "title" twice inside a nested object, and
  // neither counts as a repeated field.
  const std::vector<Case> cases = {
      {R"([])", "[]", true},
      {R"([{"fileNo":3,"memUnit":1,"title":"x","extra":[1,2]}])",
       R"([{"file_no":3,"mem_unit":1,"original":"x","new_title":"x","changed":false}])", true},
      {R"([[3,1,"x"]])",
       R"([{"file_no":3,"mem_unit":1,"original":"x","new_title":"x","changed":false}])", true},
      {R"([{"title":"","memUnit":2,"fileNo":0}])",
       R"([{"file_no":0,"mem_unit":2,"original":"","new_title":"","changed":false}])", true},
      {R"({"fileNo":1})", "invalid type: map, expected a sequence", false},
      {R"([5])", "invalid type: integer `5`, expected struct RenameItemInput", false},
      {R"([null])", "invalid type: null, expected struct RenameItemInput", false},
      {R"([{"fileNo":1,"memUnit":0}])", "missing field `title`", false},
      {R"([{"title":5}])", "invalid type: integer `5`, expected a string", false},
      {R"([{"memUnit":0,"title":"x"}])", "missing field `fileNo`", false},
      {R"([[3,1]])", "invalid length 2, expected struct RenameItemInput with 3 elements", false},
      {R"([[]])", "invalid length 0, expected struct RenameItemInput with 3 elements", false},
      {R"([[3,1,"x",0]])", "invalid length 4, expected fewer elements in array", false},
      {R"([{"fileNo":1.0,"memUnit":0,"title":"x"}])",
       "invalid type: floating point `1.0`, expected u32", false},
      {R"([{"fileNo":-1,"memUnit":0,"title":"x"}])", "invalid value: integer `-1`, expected u32",
       false},
      {R"([{"fileNo":1,"memUnit":256,"title":"x"}])", "invalid value: integer `256`, expected u8",
       false},
      {R"([{"fileNo":1,"memUnit":"0","title":"x"}])", R"(invalid type: string "0", expected u8)",
       false},
      // The parsed object keeps one copy of a repeated key; the reader still sees both.
      {R"([{"fileNo":1,"fileNo":2,"memUnit":0,"title":"a"}])", "duplicate field `fileNo`", false},
      {R"([{"fileNo":1,"memUnit":0,"memUnit":0,"title":"a"}])", "duplicate field `memUnit`", false},
      {R"([{"fileNo":1,"memUnit":0,"title":"a","title":"b"}])", "duplicate field `title`", false},
      {R"([[1,0,"a"],{"title":"a","fileNo":1,"memUnit":0,"title":"b"}])", "duplicate field `title`",
       false},
      {R"([{"fileNo":1,"memUnit":0,"title":"a","extra":1,"extra":2,"x":{"title":1,"title":2}}])",
       R"([{"file_no":1,"mem_unit":0,"original":"a","new_title":"a","changed":false}])", true},
  };
  for (const Case& c : cases) {
    // The items are joined in as raw text; building the arguments through Json would lose the
    // repeated keys under test.
    const Answer answer = harness.invoke("preview_slug", R"({"items":)" + c.items + "}");
    const Answer expected{c.ok, c.ok ? c.answer : invalid_items("preview_slug", c.answer)};
    EXPECT_EQ(answer, expected) << c.items;
  }
  // Only the array the parsed object keeps counts: here the second "items".
  EXPECT_EQ(
      harness.invoke("preview_slug", R"({"items":[{"fileNo":1,"fileNo":1}],"items":[[1,0,"a"]]})"),
      (Answer{true,
              R"([{"file_no":1,"mem_unit":0,"original":"a","new_title":"a","changed":false}])"}));
  // A missing "items" has a reason of its own, set in the same frame as the others.
  EXPECT_EQ(harness.invoke("preview_slug", "{}"),
            (Answer{false, invalid_items("preview_slug",
                                         "command preview_slug missing required key items")}));
}

TEST(TitleResultForms, TextsAreEscapedSoTheAnswerStaysJson) {
  // The original holds a quote and a real line break, which must come out as backslash escapes,
  // while the character in the new title stays as it is.
  const core::rename::BatchRenameResult result{12, 0, true, "a\"b\nc", "歌", ""};
  EXPECT_EQ(to_compact_json(results_json({result})),
            R"([{"file_no":12,"mem_unit":0,"success":true,"original":"a\"b\nc",)"
            R"("new_title":"歌","error":""}])");
  // No previews give an empty array, not null.
  EXPECT_EQ(to_compact_json(previews_json({})), "[]");
}

}  // namespace
}  // namespace vexan::desktop
