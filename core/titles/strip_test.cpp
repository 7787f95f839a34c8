/*
 * Checks strip_title with tables of titles, first with all flags on and then with stop words
 * added, and with single tests for flags that are off. Further tests fix the order of the reported
 * pieces and of the stored tags. The last two join stripping with slugs: one feeds the stripped
 * title to slugify_title, the other gives random input to both functions and checks that valid
 * UTF-8 comes out.
 */
#include "core/titles/strip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/protocol/utf8.h"
#include "core/titles/seeded_random.h"
#include "core/titles/slug.h"

namespace vexan::core::titles {
namespace {

using ::testing::ElementsAre;

// The values are matched to fields by position: words, brackets, quotes, tags. Reordering the
// flags in StripOptions would still compile but change what the tests switch on.
StripOptions all_flags(std::vector<std::string> words = {}) {
  return StripOptions{std::move(words), true, true, true};
}

struct StripCase {
  const char* title;
  const char* stripped;
};

void PrintTo(const StripCase& c, std::ostream* os) {
  *os << c.title << " -> " << c.stripped;
}

class StripWithAllFlags : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripWithAllFlags, GivesTheExpectedText) {
  EXPECT_EQ(strip_title(GetParam().title, all_flags()).text, GetParam().stripped);
}

// In "(a]b)" the "]" closes the "(", and the last ")" has nothing left to close, so "b)" stays.
// Tags match inside words too: "Discover" loses "cover", and "Hi-Resolution" loses "Hi-Res".
// Full-width letters are not folded, so "ＨＱ版" keeps its tag.
INSTANTIATE_TEST_SUITE_P(
    Titles, StripWithAllFlags,
    ::testing::Values(StripCase{"【MV】 歌名 (Live) [Hi-Res]", "歌名"},
                      StripCase{"歌名 (Live) 无损 FLAC", "歌名"}, StripCase{"a(b[c]d)e", "ae"},
                      StripCase{"(a]b)", "b)"}, StripCase{"a)b", "a)b"},
                      StripCase{"a(b(c)d", "a(bd"}, StripCase{"x [y] (z", "x (z"},
                      StripCase{"《歌》", "《歌》"}, StripCase{"“hello” world", "world"},
                      StripCase{"Don't Stop", "Dont Stop"}, StripCase{"It's a 'test'", "Ittest"},
                      StripCase{"「abc", "abc"}, StripCase{"abc」", "abc」"},
                      StripCase{"Discover", "Dis"}, StripCase{"Hi-Resolution", "olution"},
                      StripCase{"歌 1080P 60FPS", "歌"}, StripCase{"ＨＱ版", "ＨＱ版"},
                      StripCase{"「歌」", ""}, StripCase{"8K60FPS", ""},
                      StripCase{"Hi-Res Hires", ""}, StripCase{"(  )x", "x"},
                      StripCase{"\"a\" \"b", "b"}, StripCase{"  a   b  ", "a b"},
                      StripCase{" \t\u3000\u00a0", ""}, StripCase{"", ""},
                      // Longest tag first: 在百万级播音室大声听 before anything shorter inside it.
                      StripCase{"歌在百万级播音室大声听版", "歌 版"},
                      StripCase{"〖x〗〔y〕〈z〉『w』{v}（u）t", "t"}));

TEST(Strip, AllFlagsClearOnlyTidiesWhiteSpace) {
  EXPECT_EQ(strip_title("  Don't   Stop (Live) ", StripOptions{}).text, "Don't Stop (Live)");
}

TEST(Strip, CornerBracketsFallToQuotesWhenBracketsAreOff) {
  // 「 is known both as a bracket and as a quote, so the quote stage still removes it here; "(" is
  // a bracket alone and stays.
  const StripOptions quotes_only{{}, false, true, false};
  EXPECT_EQ(strip_title("「歌」x", quotes_only).text, "x");
  EXPECT_EQ(strip_title("(Live) x", quotes_only).text, "(Live) x");
}

TEST(Strip, TagsAreOffWithoutTheirFlag) {
  const StripOptions brackets_only{{}, true, false, false};
  EXPECT_EQ(strip_title("歌 FLAC (Live)", brackets_only).text, "歌 FLAC");
}

// Unlike StripCase, a row carries its own stop words, which all_flags combines with the three
// flags.
struct StopWordCase {
  const char* title;
  std::vector<std::string> words;
  const char* stripped;
};

void PrintTo(const StopWordCase& c, std::ostream* os) {
  *os << c.title << " -> " << c.stripped;
}

class StripWithStopWords : public ::testing::TestWithParam<StopWordCase> {};

TEST_P(StripWithStopWords, GivesTheExpectedText) {
  EXPECT_EQ(strip_title(GetParam().title, all_flags(GetParam().words)).text, GetParam().stripped);
}

// In the first row "feat. X" is the longest word and takes the whole ending, and the empty word is
// skipped. In the last row "abc" goes first; "b" then still matches in the "ab" that is left,
// which leaves "a".
INSTANTIATE_TEST_SUITE_P(
    Words, StripWithStopWords,
    ::testing::Values(StopWordCase{"My Song feat. X", {"feat. X", "", "X"}, "My Song"},
                      StopWordCase{"abc", {"b"}, "a c"},
                      // The longer word goes first even when listed last.
                      StopWordCase{"ab abc", {"ab", "abc"}, ""},
                      StopWordCase{"ab abc", {"b", "abc"}, "a"}));

TEST(Strip, StopWordsApplyWithoutAnyFlag) {
  // The hyphen becomes a space and is not just deleted, so "a" and "b" stay two words.
  EXPECT_EQ(strip_title("a-b", StripOptions{{"-"}, false, false, false}).text, "a b");
}

TEST(Strip, ReportsTheRemovedPieces) {
  const auto result = strip_title("【MV】歌(a[b]c) “x” FLAC 无损 foo", all_flags({"foo"}));
  EXPECT_EQ(result.text, "歌");
  // The order follows the stages. 无损 precedes FLAC although it comes later in the title, because
  // its six bytes make it the longer tag. The inner "[b]" is not listed, as it is part of
  // "(a[b]c)".
  EXPECT_THAT(result.removed, ElementsAre("【MV】", "(a[b]c)", "“x”", "无损", "FLAC", "foo"));
}

TEST(Strip, QualityTagsKeepTheirStoredOrder) {
  EXPECT_EQ(QUALITY_TAGS.front(), "Hi-Res");
  // Sorting by length would move these entries, so this also shows that the matching order stays
  // out of the public array.
  EXPECT_EQ(QUALITY_TAGS[5], "无损");
  EXPECT_EQ(QUALITY_TAGS.back(), "在百万级播音室大声听");
}

TEST(StripThenSlug, StripRunsFirst) {
  // 无损 is Han text, so without stripping it would be romanized along with the title.
  const auto stripped = strip_title("赛马 (Live) [Hi-Res] 无损", all_flags()).text;
  EXPECT_EQ(slugify_title(stripped, SlugOptions{U'-', true, true}), "Sai-Ma");
  const auto stripped_japanese = strip_title("さくら【MV】", all_flags()).text;
  EXPECT_EQ(slugify_title(stripped_japanese, SlugOptions{U'-', true, true}), "Sa-Ku-Ra");
}

}  // namespace
}  // namespace vexan::core::titles

namespace vexan::core::titles {
namespace {

// Random bytes, brackets, quotes, kana and Han characters: both rules always give valid UTF-8.
TEST(TitleRules, RandomInputGivesValidText) {
  // "\xFF" can't occur in UTF-8, and "\xE8\xB5" is the start of a three-byte character cut short.
  // Unmatched brackets and quotes arise from the random order.
  const std::vector<std::string> pieces{"(",  ")",  "【",   "】",       "\"",   "'",
                                        "「", "」", "っ",   "ー",       "キ",   "ャ",
                                        "赛", " ",  "\xFF", "\xE8\xB5", "FLAC", "a"};
  // The seed is fixed and not taken from the clock, so a run does not depend on when it starts.
  testing::SeededRandom random(99);
  const auto next = [&random] { return random.next(); };
  for (int round = 0; round < 2000; ++round) {
    std::string title;
    // The count is drawn once, from 0 to 11 pieces, so empty titles occur too.
    for (std::uint32_t i = next() % 12; i > 0; --i) title += pieces[next() % pieces.size()];
    const auto stripped = strip_title(title, all_flags({"a", ""})).text;
    // Odd and even rounds switch the punctuation option, which covers both settings.
    const auto slug = slugify_title(title, SlugOptions{U'-', round % 2 == 0, true});
    // Decoding leaves valid text as it is, so a difference means that the output held an invalid
    // sequence.
    EXPECT_EQ(decode_utf8_lossy(stripped), stripped) << title;
    EXPECT_EQ(decode_utf8_lossy(slug), slug) << title;
  }
}

}  // namespace
}  // namespace vexan::core::titles
