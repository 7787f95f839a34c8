/*
 * Checks slugify_title through two tables of titles and expected slugs, one run with a single
 * shared set of options and one where a row brings its own. Two further tests use escapes for
 * input that is hard to type: a Han character without a reading and an invalid byte. The last
 * group calls the helpers for kana units, capitals and pinyin syllables directly, which tells a
 * failing step from a failing whole.
 */
#include "core/titles/slug.h"

#include <gtest/gtest.h>

#include "core/protocol/utf8.h"

namespace vexan::core::titles {
namespace {

struct SlugCase {
  const char* title;
  const char* slug;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of SlugCase.
void PrintTo(const SlugCase& c, std::ostream* os) {
  *os << c.title << " -> " << c.slug;
}

// Separator, then whether punctuation stays, then whether syllables are capitalized. The Options
// suite shows the effect of the flags: a false second one turns "a!b?" into "ab", a false third
// one gives "sai-ma".
const SlugOptions kCallerOptions{U'-', true, true};

class SlugWithCallerOptions : public ::testing::TestWithParam<SlugCase> {};

TEST_P(SlugWithCallerOptions, GivesTheExpectedSlug) {
  EXPECT_EQ(slugify_title(GetParam().title, kCallerOptions), GetParam().slug);
}

// A space goes in front of a converted run that follows other text, but not behind it: "abc赛马"
// gives "abc Sai-Ma", while "赛马abc" gives "Sai-Maabc". After "(", "<" or "「" the space is left
// out, after "{" it is not.
INSTANTIATE_TEST_SUITE_P(
    Titles, SlugWithCallerOptions,
    ::testing::Values(
        SlugCase{"さくら", "Sa-Ku-Ra"}, SlugCase{"赛马abc", "Sai-Maabc"},
        SlugCase{"abc赛马", "abc Sai-Ma"}, SlugCase{"Hello世界", "Hello Shi-Jie"},
        SlugCase{"我的歌 - 春天", "Wo-De-Ge - Chun-Tian"},
        SlugCase{"东京タワー", "Dong-Jing-Ta-Waa"}, SlugCase{"東京タワー", "Dong-Jing-Ta-Waa"},
        SlugCase{"キャット", "Kya-Tto"}, SlugCase{"きっぷ", "Ki-Ppu"},
        SlugCase{"ラーメン", "Raa-Me-N"}, SlugCase{"しんぶん", "Shi-N-Bu-N"},
        SlugCase{"ぢゃ", "Dya"}, SlugCase{"ヂャ", "Diya"}, SlugCase{"女儿情", "Nü-Er-Qing"},
        SlugCase{"（测试）歌曲", "(Ce-Shi) Ge-Qu"}, SlugCase{"テスト(ライブ)", "Te-Su-To(Ra-I-Bu)"},
        SlugCase{"【MV】赛马", "【MV】 Sai-Ma"}, SlugCase{"{赛马}", "{ Sai-Ma}"},
        SlugCase{"a,赛马", "a, Sai-Ma"}, SlugCase{"赛马、赛马", "Sai-Ma、 Sai-Ma"},
        SlugCase{"人々", "Ren々"}, SlugCase{"ア・イ", "A-・-I"}, SlugCase{"あっ", "A-"},
        SlugCase{"ーあ", "-A"}, SlugCase{"っっ", "-"}, SlugCase{"ＡＢＣ　１２３", "ABC 123"},
        SlugCase{"", ""}, SlugCase{"Plain title!", "Plain title!"},
        // Small tsu before an n, before a kana without a row, and at the end.
        SlugCase{"っな", "Na"}, SlugCase{"っゔ", "ゔ"}, SlugCase{"カーー", "Kaaa"},
        SlugCase{"っち", "Cchi"}, SlugCase{"ッパ", "Ppa"}, SlugCase{"ふゃ", "Fuya"},
        SlugCase{"ゐゑヰ", "Wi-We-ヰ"}, SlugCase{"ヴヵヶ", "Vu-Ka-Ke"}, SlugCase{"〇", "Ling"},
        SlugCase{"绿略", "Lü-Lüe"}, SlugCase{"<赛马", "<Sai-Ma"},
        SlugCase{"「赛马」", "「Sai-Ma」"}));

struct OptionCase {
  const char* title;
  SlugOptions options;
  const char* slug;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << c.title << " -> " << c.slug;
}

class SlugWithOtherOptions : public ::testing::TestWithParam<OptionCase> {};

TEST_P(SlugWithOtherOptions, GivesTheExpectedSlug) {
  EXPECT_EQ(slugify_title(GetParam().title, GetParam().options), GetParam().slug);
}

INSTANTIATE_TEST_SUITE_P(
    Options, SlugWithOtherOptions,
    ::testing::Values(OptionCase{"赛马", {U'-', true, false}, "sai-ma"},
                      OptionCase{"さくら", {U'_', true, true}, "Sa_Ku_Ra"},
                      OptionCase{"a!b?赛马 c~d", {U'-', false, true}, "ab Sai-Ma cd"},
                      // Narrowed forms are tested after narrowing.
                      OptionCase{"！Ａ", {U'-', false, true}, "A"},
                      OptionCase{"东京タワー", {U'·', true, false}, "dong·jing·ta·waa"}));

TEST(Slug, HanCharacterWithoutReadingSplitsRuns) {
  // U+9FFF lies in the Han range but has no reading.
  const std::string title = "赛" + to_utf8(U"\u9FFF") + "马";
  // The character without a reading counts as ordinary text: it follows "Sai" directly, and 马 then
  // starts a new run with a space before it.
  EXPECT_EQ(slugify_title(title, kCallerOptions), "Sai" + to_utf8(U"\u9FFF") + " Ma");
}

TEST(Slug, InvalidUtf8BecomesReplacementCharacter) {
  EXPECT_EQ(slugify_title("a\xff赛", kCallerOptions), "a\xEF\xBF\xBD Sai");
}

TEST(SlugHelpers, SplitKanaUnits) {
  const std::vector<std::u32string> expected{U"キャ", U"ット"};
  EXPECT_EQ(split_kana_units(U"キャット"), expected);
  // A long mark with no kana before it forms its own unit, and a small tsu joins the unit after
  // it.
  const std::vector<std::u32string> long_marks{U"ー", U"あーー", U"っきょ"};
  EXPECT_EQ(split_kana_units(U"ーあーーっきょ"), long_marks);
}

TEST(SlugHelpers, CapitalizeFirstUsesFullMapping) {
  // The result can be longer than the input, since ß has the two-letter capital SS.
  EXPECT_EQ(capitalize_first(U"ßa"), U"SSa");
  EXPECT_EQ(capitalize_first(U"üe"), U"Üe");
  EXPECT_EQ(capitalize_first(U""), U"");
}

TEST(SlugHelpers, NextPinyinSyllablePassesOverCharactersWithoutReading) {
  const std::u32string run = U"x赛\u9FFF马";
  // The position is carried from call to call, so the order of these calls matters.
  std::size_t pos = 0;
  EXPECT_EQ(next_pinyin_syllable(run, pos), "sai");
  EXPECT_EQ(next_pinyin_syllable(run, pos), "ma");
  EXPECT_EQ(next_pinyin_syllable(run, pos), std::nullopt);
}

}  // namespace
}  // namespace vexan::core::titles
