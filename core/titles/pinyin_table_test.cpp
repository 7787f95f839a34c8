/*
 * Checks sample readings, the two ways a lookup can fail, and the shape of the generated data that
 * the lookup depends on.
 */
#include "core/titles/pinyin_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/titles/pinyin_table_data.h"

namespace vexan::core::titles {
namespace {

TEST(PinyinTable, DefaultReadingsInPlainForm) {
  const std::pair<char32_t, const char*> cases[] = {
      {U'赛', "sai"},  {U'马', "ma"},   {U'世', "shi"}, {U'界', "jie"},        {U'东', "dong"},
      {U'東', "dong"}, {U'京', "jing"}, {U'女', "nü"},  {U'绿', "lü"},         {U'略', "lüe"},
      {U'〇', "ling"}, {U'欸', "ai"},   {U'的', "de"},  {U'\U00020000', "he"},
  };
  for (const auto& [cp, reading] : cases) {
    EXPECT_EQ(pinyin_reading(cp), reading) << static_cast<std::uint32_t>(cp);
  }
}

TEST(PinyinTable, NoReadingOutsideTheRangesOrForUncoveredPoints) {
  EXPECT_EQ(pinyin_reading(U'a'), std::nullopt);
  // 々 is 0x3005, just below the first range, so the range check turns it away; 0x9FFF is inside
  // that range and fails for want of a table entry.
  EXPECT_EQ(pinyin_reading(U'々'), std::nullopt);
  EXPECT_EQ(pinyin_reading(0x9FFF), std::nullopt);
  // Kana lie within the first range too, so here it is the table that says no.
  EXPECT_FALSE(is_han_character(U'あ'));
  EXPECT_TRUE(is_han_character(U'马'));
}

TEST(PinyinTable, TableIsSortedAndReadingsArePlain) {
  const auto& points = pinyin_data::kCodePoints;
  EXPECT_TRUE(std::is_sorted(points.begin(), points.end()));
  // In sorted data equal points are neighbours, so this finds any duplicate.
  EXPECT_EQ(std::adjacent_find(points.begin(), points.end()), points.end());
  for (const auto syllable : pinyin_data::kSyllables) {
    for (std::size_t i = 0; i < syllable.size(); ++i) {
      const char c = syllable[i];
      // ASCII pinyin often writes v for ü, so a v would mean a reading not in plain form.
      const bool letter = c >= 'a' && c <= 'z' && c != 'v';
      // ü and ê are the only letters outside a to z (two UTF-8 bytes each).
      const bool accented =
          syllable.substr(i, 2) == "\xC3\xBC" || syllable.substr(i, 2) == "\xC3\xAA";
      ASSERT_TRUE(letter || accented) << syllable;
      if (accented) ++i;
    }
  }
}

}  // namespace
}  // namespace vexan::core::titles
