#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/protocol/gbk_plausible.h"
#include "core/protocol/utf8.h"
#include "testing/real_titles.h"

// The reading rule over whole dictionaries rather than a few examples: the accented words of
// Debian's word lists of Latin languages in Latin-1 must not be taken for GBK, in lower case,
// Title Case and capitals alike, and Chinese words in GBK glued to ASCII words must read as
// Chinese. The lists come from Debian packages (scripts/packages-test.txt); a missing list is
// skipped, and with none the test is.

namespace vexan::core {
namespace {

struct WordList {
  const char* path;
  bool latin1_file;  // the file is ISO 8859-1 rather than UTF-8
};

constexpr WordList kLatinLists[] = {
    {"/usr/share/dict/american-english", false},
    {"/usr/share/dict/british-english", false},
    {"/usr/share/dict/french", false},
    {"/usr/share/dict/ngerman", false},
    {"/usr/share/dict/italian", false},
    {"/usr/share/dict/spanish", false},
    {"/usr/share/dict/portuguese", false},
    {"/usr/share/dict/brazilian", false},
    {"/usr/share/dict/catalan", false},
    {"/usr/share/dict/galician-minimos", false},
    {"/usr/share/dict/danish", false},
    {"/usr/share/dict/swedish", true},
    {"/usr/share/dict/bokmaal", true},
    {"/usr/share/dict/nynorsk", true},
    {"/usr/share/dict/dutch", false},
    {"/usr/share/dict/faroese", false},
    {"/usr/share/hunspell/is_IS.dic", false},  // Icelandic stems, "word/flags"
};

constexpr const char* kChineseWords = "/usr/lib/python3/dist-packages/jieba/dict.txt";

// Each list is read in full, but only every `kStride`-th word is tried, to keep the test quick.
constexpr std::size_t kStride = 4;

// The words of a list, one per line, up to a '/' or a tab (hunspell's flags), in Latin-1;
// words that Latin-1 cannot hold and words without a non-ASCII letter are left out.
std::vector<std::string> latin1_words(const WordList& list) {
  std::ifstream in(list.path);
  std::vector<std::string> words;
  std::string line;
  for (std::size_t n = 0; std::getline(in, line); ++n) {
    if (n % kStride != 0) continue;
    std::string word = line.substr(0, line.find_first_of("/\t\r"));
    if (!list.latin1_file) word = vexan::testing::latin1_bytes(word);
    const bool accented = std::any_of(word.begin(), word.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (accented) words.push_back(std::move(word));
  }
  return words;
}

// Latin-1 has a capital for every small letter but ß, µ and ÿ.
bool has_latin1_capital(unsigned char c) {
  return c != 0xDF && c != 0xB5 && c != 0xFF;
}

unsigned char latin1_upper(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  return c;
}

unsigned char latin1_lower(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  return c;
}

// The word in lower case, Title Case and capitals; a form that Latin-1 cannot write is left out.
std::vector<std::string> case_forms(const std::string& word) {
  std::string lower, title, upper;
  bool capitals = true;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    lower += static_cast<char>(latin1_lower(c));
    capitals = capitals && has_latin1_capital(latin1_lower(c));
    upper += static_cast<char>(latin1_upper(c));
    title += static_cast<char>(i == 0 ? latin1_upper(c) : latin1_lower(c));
  }
  std::vector<std::string> forms = {lower};
  if (has_latin1_capital(latin1_lower(static_cast<unsigned char>(word[0])))) forms.push_back(title);
  if (capitals) forms.push_back(upper);
  return forms;
}

struct Tally {
  std::size_t tried = 0;
  std::size_t misread = 0;
  double percent() const { return tried ? 100.0 * misread / tried : 0.0; }
};

TEST(ReadingRuleOverWordLists, AccentedLatinWordsAreNotTakenForGbk) {
  Tally all;
  for (const WordList& list : kLatinLists) {
    if (!std::filesystem::exists(list.path)) continue;
    Tally tally;
    for (const std::string& word : latin1_words(list)) {
      for (const std::string& form : case_forms(word)) {
        ++tally.tried;
        if (decode_plausible_gbk(text_bytes(form))) ++tally.misread;
      }
    }
    // Icelandic and Faroese now and then put three accented letters side by side (víðátta),
    // which the rule gives up for the Chinese names that make such runs too.
    EXPECT_LE(tally.percent(), 0.25) << list.path;
    std::printf("  %-40s %7zu forms, %4zu misread (%.4f %%)\n", list.path, tally.tried,
                tally.misread, tally.percent());
    all.tried += tally.tried;
    all.misread += tally.misread;
  }
  if (all.tried == 0) GTEST_SKIP() << "no word list is installed";
  EXPECT_LE(all.percent(), 0.03);
}

// Words of two to four characters, glued to ASCII words before or after, as names of artists
// and remixes are written.
TEST(ReadingRuleOverWordLists, ChineseWordsGluedToAsciiWordsReadAsChinese) {
  std::ifstream in(kChineseWords);
  if (!in) GTEST_SKIP() << kChineseWords << " is not installed";
  const std::string_view before[] = {"MC", "DJ", "Vae", "GAI", "iPhone", "Live"};
  const std::string_view after[] = {"DJ", "Remix", "Live", "MV", "ver", "s"};
  Tally alone, glued;
  std::string line;
  for (std::size_t n = 0; std::getline(in, line); ++n) {
    if (n % kStride != 0) continue;
    const std::string word = line.substr(0, line.find(' '));
    const ByteView bytes = text_bytes(word);
    std::size_t characters = 0;
    bool han = true;
    for (std::size_t pos = 0; pos < bytes.size() && han; ++characters) {
      const Utf8Step step = next_utf8_step(bytes, pos);
      han = step.code_point >= 0x4E00 && step.code_point <= 0x9FFF;
      pos += step.length;
    }
    if (!han || characters < 2 || characters > 4) continue;
    const auto tally = [](Tally& into, const std::string& text) {
      const std::string gbk = vexan::testing::gbk_bytes(text);
      if (gbk.empty()) return;
      ++into.tried;
      if (decode_plausible_gbk(text_bytes(gbk)) != text) ++into.misread;
    };
    tally(alone, word);
    for (const std::string_view ascii : before) tally(glued, std::string(ascii) + word);
    for (const std::string_view ascii : after) tally(glued, word + std::string(ascii));
  }
  std::printf("  alone: %zu, %zu misread (%.4f %%); glued: %zu, %zu misread (%.4f %%)\n",
              alone.tried, alone.misread, alone.percent(), glued.tried, glued.misread,
              glued.percent());
  ASSERT_GT(alone.tried, 0u);
  // What is left are words with a character whose second GBK byte is an ASCII letter (麹义).
  EXPECT_LE(alone.percent(), 0.1);
  EXPECT_LE(glued.percent(), 0.2);
}

}  // namespace
}  // namespace vexan::core
