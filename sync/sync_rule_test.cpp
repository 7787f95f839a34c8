/*
 * Pins the exact text the writer produces and the texts the reader takes or refuses. One fixed
 * rule feeds the writer tests and the round trip, while the reader tests run through tables of raw
 * JSON and print the text that failed. Rules are compared as whole values, so one wrong field is
 * enough to fail.
 */
#include "sync/sync_rule.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexan::sync {
namespace {

// The backslash in the path must come out escaped, and both optional values are empty so that they
// are written as null.
SyncRule music_rule() {
  return SyncRule{.id = "0b7c2a7e-1f7b-4b8e-9c1d-2f0a5e6d7c8b",
                  .local_path = "D:\\Music",
                  .mem_unit = 0,
                  .playlist_file_no = std::nullopt,
                  .last_sync_at = std::nullopt};
}

TEST(SyncRuleFile, OneRuleIsWrittenAsNineLines) {
  EXPECT_EQ(*serialize_sync_rules({music_rule()}),
            "[\n"
            "  {\n"
            "    \"id\": \"0b7c2a7e-1f7b-4b8e-9c1d-2f0a5e6d7c8b\",\n"
            "    \"local_path\": \"D:\\\\Music\",\n"
            "    \"mem_unit\": 0,\n"
            "    \"playlist_file_no\": null,\n"
            "    \"last_sync_at\": null\n"
            "  }\n"
            "]");
}

TEST(SyncRuleFile, EmptyListAndTwoRulesWithEveryField) {
  EXPECT_EQ(*serialize_sync_rules({}), "[]");
  SyncRule second{.id = "b",
                  .local_path = "音乐\t\x01\"",
                  .mem_unit = 1,
                  .playlist_file_no = 4294967295u,
                  .last_sync_at = 1700000000u};
  EXPECT_EQ(*serialize_sync_rules({music_rule(), second}),
            "[\n  {\n    \"id\": \"0b7c2a7e-1f7b-4b8e-9c1d-2f0a5e6d7c8b\",\n"
            "    \"local_path\": \"D:\\\\Music\",\n    \"mem_unit\": 0,\n"
            "    \"playlist_file_no\": null,\n    \"last_sync_at\": null\n  },\n"
            "  {\n    \"id\": \"b\",\n    \"local_path\": \"音乐\\t\\u0001\\\"\",\n"
            "    \"mem_unit\": 1,\n    \"playlist_file_no\": 4294967295,\n"
            "    \"last_sync_at\": 1700000000\n  }\n]");
}

TEST(SyncRuleFile, WriterRefusesInvalidUtf8) {
  SyncRule rule = music_rule();
  // The byte 0xff never occurs in UTF-8, so the strict dump throws and the writer returns an error
  // instead of text.
  rule.local_path = "\xff";
  const auto text = serialize_sync_rules({rule});
  ASSERT_FALSE(text.ok());
  EXPECT_TRUE(text.error().display().starts_with("序列化失败: ")) << text.error().display();
}

TEST(SyncRuleFile, WrittenRulesReadBack) {
  // 255 and 18446744073709551615 are the largest values their fields hold. A playlist number of 0
  // must come back as 0, not as an absent value, and the spaces around the path must survive.
  SyncRule full{.id = "x",
                .local_path = " /a b ",
                .mem_unit = 255,
                .playlist_file_no = 0,
                .last_sync_at = 18446744073709551615u};
  const std::vector<SyncRule> rules = {music_rule(), full};
  EXPECT_EQ(parse_sync_rules(*serialize_sync_rules(rules)), rules);
}

TEST(SyncRuleFile, LenientForms) {
  // Both optional fields are empty here, so a left-out key and an explicit null must give the same
  // rule.
  const SyncRule expected{.id = "a",
                          .local_path = "p",
                          .mem_unit = 7,
                          .playlist_file_no = std::nullopt,
                          .last_sync_at = std::nullopt};
  struct Case {
    const char* text;
    std::vector<SyncRule> rules;
  };
  const Case cases[] = {
      {" \t\r\n[] \n", {}},
      {R"([{"mem_unit":7,"local_path":"p","id":"a"}])", {expected}},
      {R"([{"id":"a","local_path":"p","mem_unit":7,"extra":{"x":[1]},"playlist_file_no":null}])",
       {expected}},
      {R"([["a","p",7,null,null]])", {expected}},
      {R"([["a","p",7,3,9]])",
       {SyncRule{
           .id = "a", .local_path = "p", .mem_unit = 7, .playlist_file_no = 3, .last_sync_at = 9}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_sync_rules(c.text), c.rules) << c.text;
  }
}

TEST(SyncRuleFile, AnyFaultSpoilsTheWholeFile) {
  // In the third text the second rule lacks mem_unit, and the valid first rule is lost with it.
  // 256 and 4294967296 are one past the 8-bit and 32-bit limits, and the two array forms hold four
  // and six values instead of five.
  const char* const cases[] = {
      "",
      "{}",
      R"([{"id":"a","local_path":"p","mem_unit":0},{"id":"b","local_path":"p"}])",
      R"([{"id":"a","local_path":"p","mem_unit":0}] x)",
      R"([{"id":"a","id":"b","local_path":"p","mem_unit":0}])",
      R"([{"id":"a","local_path":"p","mem_unit":"0"}])",
      R"([{"id":"a","local_path":"p","mem_unit":1.0}])",
      R"([{"id":"a","local_path":"p","mem_unit":1e0}])",
      R"([{"id":"a","local_path":"p","mem_unit":-1}])",
      R"([{"id":"a","local_path":"p","mem_unit":256}])",
      R"([{"id":"a","local_path":"p","mem_unit":0,"playlist_file_no":4294967296}])",
      R"([{"id":"a","local_path":"p","mem_unit":0,"last_sync_at":-5}])",
      R"([{"id":1,"local_path":"p","mem_unit":0}])",
      R"([["a","p",0,null]])",
      R"([["a","p",0,null,null,null]])",
      R"(["a"])",
      R"([{"id":"a","local_path":"p","mem_unit":0})",
  };
  for (const char* text : cases) EXPECT_EQ(parse_sync_rules(text), std::nullopt) << text;
}

}  // namespace
}  // namespace vexan::sync
