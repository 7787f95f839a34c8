/*
 * Holds the romaji spellings of kana and the lookups over them. Single kana are found by their
 * offset in one array covering both blocks, while a kana with a small ya, yu or yo is searched for
 * in the short combined table. The views handed out point at string literals, so they stay valid
 * for the whole run.
 */
#include "core/titles/kana_tables.h"

#include <algorithm>

namespace vexan::core::titles {

const std::array<KanaRomaji, 82> HIRAGANA_ROMAJI{{
    {U'あ', "a"},  {U'い', "i"},  {U'う', "u"},  {U'え', "e"},  {U'お', "o"},   {U'か', "ka"},
    {U'き', "ki"}, {U'く', "ku"}, {U'け', "ke"}, {U'こ', "ko"}, {U'さ', "sa"},  {U'し', "shi"},
    {U'す', "su"}, {U'せ', "se"}, {U'そ', "so"}, {U'た', "ta"}, {U'ち', "chi"}, {U'つ', "tsu"},
    {U'て', "te"}, {U'と', "to"}, {U'な', "na"}, {U'に', "ni"}, {U'ぬ', "nu"},  {U'ね', "ne"},
    {U'の', "no"}, {U'は', "ha"}, {U'ひ', "hi"}, {U'ふ', "fu"}, {U'へ', "he"},  {U'ほ', "ho"},
    {U'ま', "ma"}, {U'み', "mi"}, {U'む', "mu"}, {U'め', "me"}, {U'も', "mo"},  {U'や', "ya"},
    {U'ゆ', "yu"}, {U'よ', "yo"}, {U'ら', "ra"}, {U'り', "ri"}, {U'る', "ru"},  {U'れ', "re"},
    {U'ろ', "ro"}, {U'わ', "wa"}, {U'を', "wo"}, {U'ん', "n"},  {U'が', "ga"},  {U'ぎ', "gi"},
    {U'ぐ', "gu"}, {U'げ', "ge"}, {U'ご', "go"}, {U'ざ', "za"}, {U'じ', "ji"},  {U'ず', "zu"},
    {U'ぜ', "ze"}, {U'ぞ', "zo"}, {U'だ', "da"}, {U'ぢ', "di"}, {U'づ', "du"},  {U'で', "de"},
    {U'ど', "do"}, {U'ば', "ba"}, {U'び', "bi"}, {U'ぶ', "bu"}, {U'べ', "be"},  {U'ぼ', "bo"},
    {U'ぱ', "pa"}, {U'ぴ', "pi"}, {U'ぷ', "pu"}, {U'ぺ', "pe"}, {U'ぽ', "po"},  {U'ぁ', "a"},
    {U'ぃ', "i"},  {U'ぅ', "u"},  {U'ぇ', "e"},  {U'ぉ', "o"},  {U'ゃ', "ya"},  {U'ゅ', "yu"},
    {U'ょ', "yo"}, {U'ゎ', "wa"}, {U'ゐ', "wi"}, {U'ゑ', "we"},
}};

// Katakana of the same sound sit 0x60 above their hiragana; the two old kana ゐ and ゑ have
// no katakana rows, and three katakana have no hiragana row.
const std::array<KanaRomaji, 83> KATAKANA_ROMAJI = [] {
  // The first 80 hiragana rows are the ones with a katakana twin, so ゐ and ゑ must stay last in
  // that table, and this table must be defined after it. For example, あ at 0x3042 gives ア at
  // 0x30A2.
  constexpr std::size_t kShared = 80;
  constexpr char32_t kKatakanaOffset = 0x60;
  std::array<KanaRomaji, 83> table{};
  for (std::size_t i = 0; i < kShared; ++i) {
    table[i] = {HIRAGANA_ROMAJI[i].kana + kKatakanaOffset, HIRAGANA_ROMAJI[i].romaji};
  }
  table[kShared] = {U'ヴ', "vu"};
  table[kShared + 1] = {U'ヵ', "ka"};
  table[kShared + 2] = {U'ヶ', "ke"};
  return table;
}();

// The three spellings stand in the order ya, yu, yo because small_ya_yu_yo_index selects them by
// position: き with ゅ has index 1 and gives "kyu".
const std::array<CombinedRomaji, 23> COMBINED_ROMAJI{{
    {U'き', {"kya", "kyu", "kyo"}}, {U'キ', {"kya", "kyu", "kyo"}}, {U'ぎ', {"gya", "gyu", "gyo"}},
    {U'ギ', {"gya", "gyu", "gyo"}}, {U'し', {"sha", "shu", "sho"}}, {U'シ', {"sha", "shu", "sho"}},
    {U'じ', {"ja", "ju", "jo"}},    {U'ジ', {"ja", "ju", "jo"}},    {U'ち', {"cha", "chu", "cho"}},
    {U'チ', {"cha", "chu", "cho"}}, {U'ぢ', {"dya", "dyu", "dyo"}}, {U'に', {"nya", "nyu", "nyo"}},
    {U'ニ', {"nya", "nyu", "nyo"}}, {U'ひ', {"hya", "hyu", "hyo"}}, {U'ヒ', {"hya", "hyu", "hyo"}},
    {U'び', {"bya", "byu", "byo"}}, {U'ビ', {"bya", "byu", "byo"}}, {U'ぴ', {"pya", "pyu", "pyo"}},
    {U'ピ', {"pya", "pyu", "pyo"}}, {U'み', {"mya", "myu", "myo"}}, {U'ミ', {"mya", "myu", "myo"}},
    {U'り', {"rya", "ryu", "ryo"}}, {U'リ', {"rya", "ryu", "ryo"}},
}};

namespace {

// Must agree with the bounds in is_kana: 0x3040 plus 0xC0 cells ends at 0x30FF, so a character
// that passes is_kana has a valid index.
constexpr char32_t kKanaFirst = 0x3040;
constexpr std::size_t kKanaCount = 0xC0;

// Row lookup by offset into the two kana blocks, built once from the two tables.
const std::array<std::string_view, kKanaCount>& row_index() {
  static const auto index = [] {
    std::array<std::string_view, kKanaCount> rows{};
    // The tables share one array without clashing because their blocks do not overlap. Cells that
    // no row fills remain empty views.
    for (const auto& row : HIRAGANA_ROMAJI) rows[row.kana - kKanaFirst] = row.romaji;
    for (const auto& row : KATAKANA_ROMAJI) rows[row.kana - kKanaFirst] = row.romaji;
    return rows;
  }();
  return index;
}

}  // namespace

std::optional<std::size_t> small_ya_yu_yo_index(char32_t cp) {
  switch (cp) {
    case U'ゃ':
    case U'ャ':
      return 0;
    case U'ゅ':
    case U'ュ':
      return 1;
    case U'ょ':
    case U'ョ':
      return 2;
    default:
      return std::nullopt;
  }
}

std::optional<std::string_view> kana_row_romaji(char32_t cp) {
  // Has to come before the subtraction, which would wrap or run past the array for other
  // characters. か at 0x304B reads cell 0x0B, "ka".
  if (!is_kana(cp)) return std::nullopt;
  const std::string_view romaji = row_index()[cp - kKanaFirst];
  // An empty cell means a kana-block character without a row, such as the small tsu or the long
  // vowel mark, which romanize_kana handles itself.
  if (romaji.empty()) return std::nullopt;
  return romaji;
}

std::optional<std::string_view> combined_romaji(char32_t kana, char32_t small) {
  // The index ignores the script, so a hiragana き followed by a katakana ャ still gives "kya".
  const auto small_index = small_ya_yu_yo_index(small);
  if (!small_index) return std::nullopt;
  const auto found = std::find_if(COMBINED_ROMAJI.begin(), COMBINED_ROMAJI.end(),
                                  [kana](const CombinedRomaji& row) { return row.kana == kana; });
  if (found == COMBINED_ROMAJI.end()) return std::nullopt;
  return found->with_ya_yu_yo[*small_index];
}

}  // namespace vexan::core::titles
