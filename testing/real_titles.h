#pragma once

// Real song titles and names for the text-decoding tests: accented Latin ones that must read as
// themselves however they are stored, and Chinese ones that must read as Chinese when stored
// in GBK. The GBK bytes come from the C library's own converter, not from ours.

#include <iconv.h>

#include <array>
#include <cerrno>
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
