/*
 * Covers lossy decoding, validation, encoding, cutting at a byte limit and conversion to and from
 * code points. Most tests are tables of input and expected output, and the ill-formed inputs fix
 * how many replacement characters each sequence yields, not merely that it is rejected.
 */
#include "core/protocol/utf8.h"

#include <gtest/gtest.h>

namespace vexan::core {
namespace {

// U+FFFD in UTF-8.
constexpr const char* kFffd = "\xEF\xBF\xBD";

std::string repeat(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

// The number of replacements depends on where decoding gives up. E4 BD before 'x' is a valid
// beginning and becomes one replacement; ED A0 80 becomes three, because A0 may not follow ED and
// neither A0 nor 80 can start a character.
TEST(Utf8, LossyDecodingReplacesEachMaximalSubpart) {
  const struct {
    const char* name;
    Bytes input;
    std::string text;
    bool valid;
  } cases[] = {
      {"ascii", {'a', 'b'}, "ab", true},
      {"two-byte", {0xC3, 0xA4}, "\xC3\xA4", true},
      {"four-byte", {0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80", true},
      {"lone continuation", {0x80, 'a'}, std::string(kFffd) + "a", false},
      {"overlong lead", {0xC0, 0xAF}, repeat(kFffd, 2), false},
      {"truncated three-byte is one subpart", {0xE4, 0xBD, 'x'}, std::string(kFffd) + "x", false},
      {"truncated at end", {'a', 0xE4, 0xBD}, std::string("a") + kFffd, false},
      {"surrogate", {0xED, 0xA0, 0x80}, repeat(kFffd, 3), false},
      {"above U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, repeat(kFffd, 4), false},
      {"overlong three-byte", {0xE0, 0x80, 0x80}, repeat(kFffd, 3), false},
      {"truncated four-byte", {0xF0, 0x9F, 0x98}, kFffd, false},
      {"0xFF 0xFE", {0xFF, 0xFE}, repeat(kFffd, 2), false},
      {"empty", {}, "", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_utf8_lossy(c.input), c.text) << c.name;
    // Text is valid exactly when lossy decoding had nothing to replace, so each case checks both
    // functions on the same input.
    EXPECT_EQ(is_valid_utf8(c.input), c.valid) << c.name;
  }
}

// One value for each encoded length from one to four bytes, then a surrogate and the first value
// above U+10FFFF.
TEST(Utf8, AppendEncodesEveryPlane) {
  const struct {
    char32_t cp;
    std::string text;
  } cases[] = {
      {U'a', "a"},     {0xE4, "\xC3\xA4"}, {0x4F60, "\xE4\xBD\xA0"}, {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, kFffd}, {0x110000, kFffd},
  };
  for (const auto& c : cases) {
    std::string out;
    append_utf8(out, c.cp);
    // The cast prints the code point as a number; C++20 streams refuse char32_t.
    EXPECT_EQ(out, c.text) << static_cast<std::uint32_t>(c.cp);
  }
}

// Limits count bytes, not characters: 21 characters of three bytes make 63, and a 22nd would need
// 66 where 64 are allowed.
TEST(Utf8, PrefixEndsOnACharacterBoundary) {
  const std::string chinese = repeat("\xE4\xBD\xA0", 25);  // 75 bytes
  const struct {
    const char* name;
    std::string text;
    std::size_t max;
    std::size_t length;
  } cases[] = {
      {"short ascii", "abc", 64, 3},
      {"long ascii cut by bytes", std::string(70, 'a'), 64, 64},
      {"exactly 64", std::string(64, 'a'), 64, 64},
      {"chinese keeps 21 whole characters", chinese, 64, 63},
      {"four-byte not split", "a\xF0\x9F\x98\x80", 4, 1},
      {"ill-formed bytes are units", std::string("ab\xFF\xFF"), 3, 3},
      {"empty", "", 64, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_prefix_length(c.text, c.max), c.length) << c.name;
  }
}

TEST(Utf8, CodePointsOfValidText) {
  // The literals contain characters outside ASCII, so the compiler must read this source as UTF-8.
  EXPECT_EQ(to_code_points("a\xC3\xA9赛\xF0\x9F\x8E\xB5"), U"aé赛🎵");
}

// In the first case E9 announces a three-byte character, but 't' cannot continue it, so E9 is
// replaced alone and the 't' is kept.
TEST(Utf8, CodePointsReplaceEachMaximalInvalidSequence) {
  const std::pair<std::string, std::u32string> cases[] = {
      {"\xE9t\xE9", U"\uFFFDt\uFFFD"},
      {"\xE8\xB5", U"\uFFFD"},                            // truncated three-byte form
      {"\xE8\xB5x", U"\uFFFDx"},                          // cut short before another character
      {"\xC0\x80", U"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF\xFE", U"\uFFFD\uFFFD"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(to_code_points(bytes), text);
}

TEST(Utf8, CodePointsEncodeAndTextIsSanitized) {
  EXPECT_EQ(to_utf8(U"aé赛🎵"), "a\xC3\xA9赛\xF0\x9F\x8E\xB5");
  EXPECT_EQ(to_utf8(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
  EXPECT_EQ(decode_utf8_lossy(std::string_view("a\xFF")), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vexan::core
