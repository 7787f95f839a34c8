#include "core/protocol/gbk_plausible.h"

#include <gtest/gtest.h>

#include "core/protocol/gb18030.h"
#include "core/protocol/utf8.h"
#include "testing/real_titles.h"

namespace vexan::core {
namespace {

TEST(DecodePlausibleGbk, KeepsRealGbkAndRefusesLatinLookalikes) {
  struct Case {
    std::string bytes;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"\xB8\xE8\xC3\xFB", "歌名"},
      {"\xB6\xAB\xB7\xE7\xC6\xC6", "东风破"},
      // Second bytes in 0x80..0xA0 are still two-byte characters.
      {"\x81\x80\x81\xA0", "亐仩"},
      {"plain ASCII", "plain ASCII"},
      // "Björk" and "Café" in Latin-1 read as Latin.
      {"Bj\xF6rk", std::nullopt},
      {"Caf\xE9", std::nullopt},
      // A four-byte sequence (second byte a digit).
      {"\x81\x30\x81\x30", std::nullopt},
      // Decoding errors are never plausible.
      {"\xFF\xA1", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decode_plausible_gbk(text_bytes(c.bytes)), c.expected) << c.bytes;
  }
}

// Real titles in Latin-1 (as a Latin-1 tag or a record stored one byte per character holds
// them) are never taken for GBK; real GBK titles always are.
TEST(DecodePlausibleGbk, RealTitlesReadAsTheirOwnEncoding) {
  for (const std::string_view title : vexan::testing::kAccentedTitles) {
    EXPECT_TRUE(reads_as_latin(text_bytes(vexan::testing::latin1_bytes(title)))) << title;
  }
  for (const auto table : vexan::testing::kLatinTitleTables) {
    for (const std::string_view title : table) {
      const std::string latin1 = vexan::testing::latin1_bytes(title);
      ASSERT_FALSE(latin1.empty()) << title;
      EXPECT_EQ(decode_plausible_gbk(text_bytes(latin1)), std::nullopt) << title;
    }
  }
  for (const auto table : vexan::testing::kChineseTitleTables) {
    for (const std::string_view title : table) {
      const std::string gbk = vexan::testing::gbk_bytes(title);
      ASSERT_FALSE(gbk.empty()) << title;
      EXPECT_FALSE(reads_as_latin(text_bytes(gbk))) << title;
      EXPECT_EQ(decode_plausible_gbk(text_bytes(gbk)), std::string(title)) << title;
    }
  }
}

// Where each non-ASCII character counts as sitting naturally in Latin text, with the Latin-1
// texts written as UTF-8 here for reading.
TEST(ReadsAsLatin, CountsTheCharactersThatSitWhereLatinPutsThem) {
  const struct {
    const char* text;
    bool latin;
  } cases[] = {
      {"Björk", true},          // a letter touching ASCII letters
      {"Þú ert jörðin", true},  // Þú alone, but ö and ð inside a word
      {"Þú", false},            // accented letters standing alone
      // The third é is two letters away from the a; À À stand alone.
      {"aééé ÀÀ", false},
      {"¿Qué?", true},  // ¿ opening a word
      {"x¿Q", false},   // ¿ inside a word
      {"25°C", true},   // ° after a digit
      {"a°", false},
      {"« a »", true},  // « and » beside spaces
      {"x«x", false},
      {"×x÷", false},          // × and ÷ are no letters
      {"¸èÃû", false},         // 歌名 read one byte per character
      {"Íõ·Æ - ¼t¶¹", false},  // 王菲 - 紅豆
      {"plain", false},        // nothing non-ASCII
      // A symbol alone between a letter and an ASCII letter: an apostrophe, a middle dot.
      {"It´s", true},
      {"Il·lusions", true},
      {"é´s", true},
      {"´s", false},    // no letter before
      {"t´ s", false},  // no ASCII letter after
      {"1·2", false},
      {"a´´b", false},  // two symbols side by side
      // Three or more non-ASCII characters in a row never sit naturally.
      {"aéééb", false},
      {"VaeÐíáÔ", false},  // Vae许嵩 read one byte per character
      {"MCÌìÓÓ", false},   // MC天佑
      {"Óðinn", true},
      {"Æðri", true},
      {"ÁÐUR", true},
      // « opens: after a space or at the start, before a letter or a space.
      {"«a", true},
      {"«Ça", true},
      {"a «b", true},
      {"a«", false},  // at the end, where a trailing Chinese character puts it
      {"«", false},
      {"«1", false},
      // » closes: after a letter, a space or punctuation, before a space or at the end.
      {"a»", true},
      {"a?» b", true},
      {"a »", true},
      {"»a", false},
      {"a»b", false},
      {"1»", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reads_as_latin(text_bytes(vexan::testing::latin1_bytes(c.text))), c.latin) << c.text;
  }
}

TEST(DecodePlausibleGbk, RefusesPrivateUseCharacters) {
  // AA A1 is a private-use character in the index.
  EXPECT_EQ(decode_plausible_gbk(text_bytes("\xAA\xA1")), std::nullopt);
  EXPECT_EQ(decode_gb18030(text_bytes("\xAA\xA1")).had_errors, false);
}

}  // namespace
}  // namespace vexan::core
