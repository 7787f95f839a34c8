/*
 * Checks split_object_members on well-formed objects, on values with odd contents, on deep nesting
 * and on text it must refuse. Members are views, so a test that puts its input in a std::string
 * keeps that string alive while it reads them.
 */
#include "shell/json_members.h"

#include <string>

#include <gtest/gtest.h>

namespace vexan::shell {
namespace {

// The second key and its value hold quotes and brackets inside strings, which would cut the text
// short if escapes were misread. The value "\\" ends in an escaped backslash, so its last quote
// does close it.
TEST(JsonMembers, EachValueKeepsItsOwnTextAndDepth) {
  const std::string text =
      R"( { "op" : "invoke", "a\"}" :[1,{"x":"]"}] ,"n":-1.5e3,"s":"\\","e":{} } )";
  const auto members = split_object_members(text);
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 5u);
  const struct {
    const char* key;
    const char* value;
    std::size_t depth;
  } expected[] = {
      {R"("op")", R"("invoke")", 0}, {R"("a\"}")", R"([1,{"x":"]"}])", 2},
      {R"("n")", "-1.5e3", 0},       {R"("s")", R"("\\")", 0},
      {R"("e")", "{}", 1},
  };
  for (std::size_t i = 0; i < members->size(); ++i) {
    EXPECT_EQ((*members)[i].key, expected[i].key) << i;
    EXPECT_EQ((*members)[i].value, expected[i].value) << i;
    EXPECT_EQ((*members)[i].depth, expected[i].depth) << i;
  }
  EXPECT_EQ(split_object_members("{}")->size(), 0u);
}

TEST(JsonMembers, WhatIsInsideAValueIsLeftToItsReader) {
  // A key named twice, a lone surrogate, a number out of range, words that are no JSON.
  const auto members =
      split_object_members(R"({"args":{"items":[{"k":1,"k":2}],"t":"\ud800","n":1e400,"w":nope}})");
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 1u);
  EXPECT_EQ((*members)[0].value, R"({"items":[{"k":1,"k":2}],"t":"\ud800","n":1e400,"w":nope})");
}

TEST(JsonMembers, NestingIsCountedWithoutRecursion) {
  // 100000 opening and as many closing brackets give a value of 200000 characters; a walk that
  // recursed per level could exhaust the stack.
  const std::size_t levels = 100000;
  const std::string text =
      "{\"args\":" + std::string(levels, '[') + std::string(levels, ']') + ",\"b\":1}";
  const auto members = split_object_members(text);
  ASSERT_TRUE(members);
  ASSERT_EQ(members->size(), 2u);
  EXPECT_EQ((*members)[0].depth, levels);
  EXPECT_EQ((*members)[0].value.size(), 2 * levels);
}

// In the last input the only quote after the value's opening one is escaped, so that string never
// ends.
TEST(JsonMembers, TextThatIsNotOneObjectIsRefused) {
  for (const char* text : {"", " ", "[]", "\"x\"", "{", "{\"a\"}", "{\"a\":}", "{\"a\":1,}",
                           "{\"a\":1 \"b\":2}", "{\"a\":[1}", "{\"a\":{]}", "{\"a\":\"open}",
                           "{\"a\":1} x", "{\"a\":1}{}", "{a:1}", "{\"a\":1]", "{\"a\":\"\\\"}"}) {
    EXPECT_FALSE(split_object_members(text)) << text;
  }
}

}  // namespace
}  // namespace vexan::shell
