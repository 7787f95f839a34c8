#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace vexan::core::titles {

struct KanaRomaji {
  char32_t kana;
  std::string_view romaji;
};

// A kana and its romaji when followed by a small ya, yu or yo.
struct CombinedRomaji {
  char32_t kana;
  std::array<std::string_view, 3> with_ya_yu_yo;
};

extern const std::array<KanaRomaji, 82> HIRAGANA_ROMAJI;
extern const std::array<KanaRomaji, 83> KATAKANA_ROMAJI;
extern const std::array<CombinedRomaji, 23> COMBINED_ROMAJI;

inline constexpr char32_t kSmallTsuHiragana = U'っ';
inline constexpr char32_t kSmallTsuKatakana = U'ッ';
inline constexpr char32_t kLongVowelMark = U'ー';

// Both kana blocks whole, assigned or not.
inline bool is_kana(char32_t cp) {
  return cp >= 0x3040 && cp <= 0x30FF;
}
inline bool is_small_tsu(char32_t cp) {
  return cp == kSmallTsuHiragana || cp == kSmallTsuKatakana;
}

// 0, 1, 2 for a small ya, yu, yo of either script; none otherwise.
std::optional<std::size_t> small_ya_yu_yo_index(char32_t cp);

// The romaji of a kana's own table row.
std::optional<std::string_view> kana_row_romaji(char32_t cp);

// The combined form of `kana` followed by the small kana `small`.
std::optional<std::string_view> combined_romaji(char32_t kana, char32_t small);

}  // namespace vexan::core::titles
