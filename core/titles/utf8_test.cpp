/*
 * Checks decoding, encoding and repair of UTF-8, above all how many replacement characters an
 * invalid sequence yields.
 */
#include "core/titles/utf8.h"

#include <gtest/gtest.h>

namespace vexan::core::titles {
namespace {

TEST(Utf8, DecodesValidText) {
  EXPECT_EQ(to_code_points("a\xC3\xA9赛\xF0\x9F\x8E\xB5"), U"aé赛🎵");
}

TEST(Utf8, ReplacesEachMaximalInvalidSequence) {
  // A sequence cut short counts once, so "\xE8\xB5" gives one replacement. In the overlong,
  // surrogate and too large forms the second byte already can't follow the first, so every byte
  // counts by itself.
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

TEST(Utf8, EncodesAndSanitizes) {
  EXPECT_EQ(to_utf8(U"aé赛🎵"), "a\xC3\xA9赛\xF0\x9F\x8E\xB5");
  // Built from a number because a string literal can't name a surrogate.
  EXPECT_EQ(to_utf8(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
  EXPECT_EQ(sanitize_utf8("a\xFF"), "a\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vexan::core::titles
