#pragma once

// Real song titles and names for the text-decoding tests: accented Latin ones that must read as
// themselves however they are stored, and Chinese ones that must read as Chinese when stored
// in GBK. The GBK bytes come from the C library's own converter, not from ours.

#include <iconv.h>

#include <array>
#include <cerrno>
#include <span>
#include <string>
#include <string_view>

namespace vexan::testing {

// Portuguese, German, French, Icelandic, Spanish and Nordic titles and names, each with some
// pair of accented letters side by side or an accent where GBK lead bytes could stand.
inline constexpr std::array<std::string_view, 40> kAccentedTitles = {
    "Coração Valente",
    "Canção do Mar",
    "São Paulo",
    "Emoção e Ação",
    "Amália Rodrigues",
    "Corações",
    "Fado Português",
    "Grüße aus Köln",
    "Für Elise",
    "Über den Wolken",
    "Herbert Grönemeyer",
    "Die Ärzte",
    "Straße",
    "Déçu",
    "Café de Flore",
    "Édith Piaf - Non, je ne regrette rien",
    "Hélène",
    "Ça plane pour moi",
    "L'été indien",
    "Françoise Hardy",
    "« Hymne à l'amour »",
    "Ólafur Arnalds - Þú ert jörðin",
    "Sigur Rós - Ágætis byrjun",
    "Björk - Jóga",
    "Hafdís Huld",
    "¿Dónde están los ladrones?",
    "¡Ay, caramba!",
    "Señorita",
    "Mañana",
    "Corazón espinado",
    "Canción del mariachi",
    "Mötley Crüe",
    "Røyksopp",
    "Bjørn Eidsvåg",
    "Åge Aleksandersen",
    "Kärlek",
    "Hääyö",
    "Pääkaupunki",
    "Live at 25°C",
    "Sinéad O'Connor",
};

// Simplified and traditional titles, with full-width punctuation and traditional characters
// whose second GBK byte is an ASCII letter (紅 is BC 74).
inline constexpr std::array<std::string_view, 14> kChineseTitles = {
    "歌名",
    "告白气球",
    "东风破",
    "王菲 - 紅豆",
    "青花瓷（周杰倫）",
    "「月亮代表我的心」",
    "夜曲，晴天。",
    "張學友 - 吻別",
    "劉德華 - 忘情水",
    "梁靜茹 - 勇氣",
    "黃品源 - 你怎麼捨得我難過",
    "信樂團 - 死了都要愛",
    "愛你一萬年",
    "說好的幸福呢",
};

// Latin titles in which "´" stands for an apostrophe, "·" is the Catalan middle dot and « »
// quote, in capitals too. "´" and "·" stand inside words, alone between a letter and an ASCII
// letter, where the reading rule counts them as Latin; "´" also ends a word or the title, where
// the bytes have no GBK reading. Neither opens a word: there the rule does not count it, and
// "´Round Midnight" reads as GBK. « and » open and close quotations at the start, inside and
// at the end of a title, in German order too.
inline constexpr std::array<std::string_view, 26> kSymbolTitles = {
    "Bon Jovi - It´s My Life",
    "Don´t Stop Me Now",
    "Rock´n´Roll",
    "Sweet Child O´Mine",
    "Guns N´ Roses",
    "Lovin´ You",
    "Ridin´",
    "Beyoncé´s Song",
    "Nit d´Estiu",
    "IT´S MY LIFE",
    "Txarango - Il·lusions",
    "Paral·lel",
    "Intel·ligència",
    "Cel·la i l·lusió",
    "Col·lecció",
    "IL·LUSIONS",
    "«Ne me quitte pas»",
    "« La Vie en rose »",
    "Le «Boléro» de Ravel",
    "«Qui a le droit?»",
    "Chanson «Ça ira»",
    "Mon «amour», toi",
    "«AMSTERDAM»",
    "Il·lusió «Nit»",
    "»Die Ärzte«",
    "Sinfonía nº9",
};

// Chinese names and words of two to four characters glued to ASCII words, before and after,
// as artists and titles are written; traditional characters too.
inline constexpr std::array<std::string_view, 22> kGluedChineseNames = {
    "Vae许嵩",      "MC天佑",     "DJ舞曲",     "GAI周延",     "iPhone铃声",  "MC六道",
    "MC小洲",       "DJ小鱼儿",   "Tank吕建忠", "KTV经典老歌", "Jay周杰倫",   "Lil Ghost小鬼",
    "许嵩Vae",      "车载DJ",     "华晨宇Hua",  "伤感Remix",   "周华健Wakin", "張學友Jacky",
    "经典老歌Live", "抖音热歌DJ", "中文DJ舞曲", "DJ何鹏",
};

// Every table of Latin titles and every table of Chinese ones, for the tests that read them all.
inline constexpr std::array<std::span<const std::string_view>, 2> kLatinTitleTables = {
    kAccentedTitles, kSymbolTitles};
inline constexpr std::array<std::span<const std::string_view>, 2> kChineseTitleTables = {
    kChineseTitles, kGluedChineseNames};

// `text` (UTF-8) converted by iconv to `charset`; empty when it cannot be converted.
inline std::string iconv_from_utf8(std::string_view text, const char* charset) {
  const iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string in(text);
  std::string out(in.size() * 4 + 4, '\0');
  char* in_ptr = in.data();
  char* out_ptr = out.data();
  std::size_t in_left = in.size();
  std::size_t out_left = out.size();
  const std::size_t done = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || in_left != 0) return {};
  out.resize(out.size() - out_left);
  return out;
}

inline std::string gbk_bytes(std::string_view text) {
  return iconv_from_utf8(text, "GBK");
}

inline std::string latin1_bytes(std::string_view text) {
  return iconv_from_utf8(text, "ISO-8859-1");
}

// Each byte read as the character of the same value, in UTF-8: how a text's bytes look when
// they were stored as the UTF-8 form of single characters.
inline std::string bytes_as_latin1_utf8(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

}  // namespace vexan::testing
