/*
 * Runs decode_gb18030 over raw byte sequences and compares both the UTF-8 text and the error flag.
 * One table walks the decoder's branches, from single bytes to malformed and truncated input. The
 * other holds two-byte codes only and builds its expected text with append_utf8, the encoder that
 * the decoder itself uses.
 */
#include "core/protocol/gb18030.h"

#include <gtest/gtest.h>

#include "core/protocol/utf8.h"

namespace vexan::core {
namespace {

// The cases wrap this in std::string before appending, since + cannot join two C strings.
constexpr const char* kFffd = "\xEF\xBF\xBD";

TEST(Gb18030, DecodesAsTheEncodingStandard) {
  // The four-byte cases sit on the edges of the pointer ranges: 84 31 A4 39 gives 3*12600 + 1*1260
  // + 35*10 + 9 = 39419, the last pointer before the gap, and 84 31 A5 30 gives 39420, the first
  // inside it.
  const struct {
    const char* name;
    Bytes input;
    std::string text;
    bool had_errors;
  } cases[] = {
      {"ascii", {'a', 'b'}, "ab", false},
      {"two-byte pair", {0xC4, 0xE3, 0xBA, 0xC3}, "\xE4\xBD\xA0\xE5\xA5\xBD", false},
      {"0x80 is the euro sign", {0x80}, "\xE2\x82\xAC", false},
      {"ideographic space", {0xA1, 0xA1}, "\xE3\x80\x80", false},
      {"four-byte first pointer", {0x81, 0x30, 0x81, 0x30}, "\xC2\x80", false},
      {"four-byte U+FFFF", {0x84, 0x31, 0xA4, 0x39}, "\xEF\xBF\xBF", false},
      {"four-byte pointer 7457", {0x81, 0x35, 0xF4, 0x37}, "\xEE\x9F\x87", false},
      {"four-byte U+10000", {0x90, 0x30, 0x81, 0x30}, "\xF0\x90\x80\x80", false},
      {"four-byte U+10FFFF", {0xE3, 0x32, 0x9A, 0x35}, "\xF4\x8F\xBF\xBF", false},
      {"four-byte pointer in the gap", {0x84, 0x31, 0xA5, 0x30}, kFffd, true},
      {"0xFF is never a lead", {0xFF, 'a'}, std::string(kFffd) + "a", true},
      {"lead at the end", {'a', 0xC4}, std::string("a") + kFffd, true},
      {"ascii trail is decoded again", {0x81, 0x7F}, std::string(kFffd) + "\x7F", true},
      {"bad non-ascii trail is consumed", {0x81, 0xFF, 'a'}, std::string(kFffd) + "a", true},
      {"bad third byte pushes two back", {0x81, 0x30, 0x20}, std::string(kFffd) + "0 ", true},
      {"bad fourth byte pushes three back",
       {0x81, 0x30, 0x81, 0x20},
       std::string(kFffd) + "0" + kFffd + " ",
       true},
      {"three bytes at the end", {0x81, 0x30, 0x81}, kFffd, true},
      {"empty", {}, "", false},
  };
  for (const auto& c : cases) {
    const Gb18030Text got = decode_gb18030(c.input);
    EXPECT_EQ(got.text, c.text) << c.name;
    // The text alone cannot tell a decoding error from a U+FFFD that the input encodes.
    EXPECT_EQ(got.had_errors, c.had_errors) << c.name;
  }
}

// Codes that older copies of the index sent to private-use code points.
TEST(Gb18030, FollowsTheCurrentIndexForFormerPrivateUseCodes) {
  // Trails fall on both sides of 0x7F, where the offset changes: FE 7E is pointer 125*190 + 62 =
  // 23812, FE 90 is 23750 + 79 = 23829.
  const struct {
    std::uint8_t lead;
    std::uint8_t trail;
    char32_t code_point;
  } cases[] = {
      {0xA6, 0xD9, 0xFE10}, {0xA6, 0xDA, 0xFE12}, {0xA6, 0xDB, 0xFE11}, {0xA6, 0xDC, 0xFE13},
      {0xA6, 0xDD, 0xFE14}, {0xA6, 0xDE, 0xFE15}, {0xA6, 0xDF, 0xFE16}, {0xA6, 0xEC, 0xFE17},
      {0xA6, 0xED, 0xFE18}, {0xA6, 0xF3, 0xFE19}, {0xFE, 0x59, 0x9FB4}, {0xFE, 0x61, 0x9FB5},
      {0xFE, 0x66, 0x9FB6}, {0xFE, 0x67, 0x9FB7}, {0xFE, 0x6D, 0x9FB8}, {0xFE, 0x7E, 0x9FB9},
      {0xFE, 0x90, 0x9FBA}, {0xFE, 0xA0, 0x9FBB},
  };
  for (const auto& c : cases) {
    std::string expected;
    append_utf8(expected, c.code_point);
    const Gb18030Text got = decode_gb18030(Bytes{c.lead, c.trail});
    // The casts make the bytes print as hex numbers; a uint8_t would print as a character.
    EXPECT_EQ(got.text, expected) << std::hex << int{c.lead} << int{c.trail};
    EXPECT_FALSE(got.had_errors);
  }
}

}  // namespace
}  // namespace vexan::core
