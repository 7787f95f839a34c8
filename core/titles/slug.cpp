/*
 * Spells the Chinese and Japanese parts of a title in Latin letters. slugify_title collects a run
 * of kana and Han characters until another character or the end comes, then flush_cjk_run cuts the
 * run into stretches of one script and gives each to han_to_pinyin or kana_to_romaji. Kana are
 * first grouped into units and then spelled unit by unit. The output is built as code points and
 * encoded once, at the end.
 */
#include "core/titles/slug.h"

#include "core/protocol/utf8.h"
#include "core/titles/char_props.h"
#include "core/titles/kana_tables.h"
#include "core/titles/pinyin_table.h"

namespace vexan::core::titles {
namespace {

constexpr char32_t kIdeographicSpace = 0x3000;
constexpr char32_t kFullWidthFirst = 0xFF01;
constexpr char32_t kFullWidthLast = 0xFF5E;
constexpr char32_t kFullWidthOffset = 0xFEE0;

bool is_run_character(char32_t cp) {
  return is_kana(cp) || is_han_character(cp);
}

char32_t narrow(char32_t cp) {
  if (cp == kIdeographicSpace) return U' ';
  // Full-width Ａ at 0xFF21 becomes 0x41, "A".
  if (cp >= kFullWidthFirst && cp <= kFullWidthLast) return cp - kFullWidthOffset;
  return cp;
}

// After these a run follows without a space: an opening bracket or a space already there.
bool joins_run_directly(char32_t cp) {
  switch (cp) {
    case U' ':
    case U'(':
    case U'<':
    case U'[':
    case U'〈':
    case U'「':
    case U'『':
    case U'【':
    case U'〔':
    case U'〖':
      return true;
    default:
      return false;
  }
}

void append_ascii(std::u32string& out, std::string_view text) {
  for (const char c : text) out.push_back(static_cast<unsigned char>(c));
}

}  // namespace

std::string slugify_title(std::string_view title, const SlugOptions& options) {
  std::u32string out;
  std::u32string run;
  // There is no step in the loop header: next_code_point moves pos on.
  for (std::size_t pos = 0; pos < title.size();) {
    const char32_t cp = next_code_point(title, pos);
    if (is_run_character(cp)) {
      run.push_back(cp);
      continue;
    }
    // The pending run must be written before the current character to keep the title's order.
    if (!run.empty()) {
      flush_cjk_run(out, run, options);
      run.clear();
    }
    const char32_t narrowed = narrow(cp);
    // Narrowing comes first so that a full-width bracket is stored as "(", the form
    // joins_run_directly looks for.
    if (options.keep_other || is_alphanumeric_or_space(narrowed)) out.push_back(narrowed);
  }
  // A title that ends inside a run has no later character to trigger the flush.
  if (!run.empty()) flush_cjk_run(out, run, options);
  return to_utf8(out);
}

void flush_cjk_run(std::u32string& out, std::u32string_view run, const SlugOptions& options) {
  // "abc赛马" becomes "abc Sai-Ma", while "(赛马" becomes "(Sai-Ma".
  if (!out.empty() && !joins_run_directly(out.back())) out.push_back(U' ');
  bool first_part = true;
  for (std::size_t start = 0; start < run.size();) {
    // Kana is the test because the first Han range also spans the kana blocks; whatever is not
    // kana in a run is Han.
    const bool han = !is_kana(run[start]);
    std::size_t end = start;
    while (end < run.size() && !is_kana(run[end]) == han) ++end;
    const std::u32string_view stretch = run.substr(start, end - start);
    if (!first_part) out.push_back(options.separator);
    out += han ? han_to_pinyin(stretch, options)
               : kana_to_romaji(stretch, options.separator, options.capitalize);
    first_part = false;
    start = end;
  }
}

std::optional<std::string_view> next_pinyin_syllable(std::u32string_view run, std::size_t& pos) {
  while (pos < run.size()) {
    const auto reading = pinyin_reading(run[pos++]);
    if (reading) return reading;
  }
  return std::nullopt;
}

std::u32string han_to_pinyin(std::u32string_view run, const SlugOptions& options) {
  std::u32string out;
  std::size_t pos = 0;
  bool first = true;
  // The first flag falls only after a syllable is written, so characters passed over leave no
  // stray separator.
  while (const auto reading = next_pinyin_syllable(run, pos)) {
    if (!first) out.push_back(options.separator);
    // Decoded before capitalising, so that a letter of several bytes is treated as one character.
    const std::u32string syllable = to_code_points(*reading);
    out += options.capitalize ? capitalize_first(syllable) : syllable;
    first = false;
  }
  return out;
}

std::u32string kana_to_romaji(std::u32string_view run, char32_t separator, bool capitalize) {
  std::u32string out;
  bool first = true;
  for (const auto& unit : split_kana_units(run)) {
    if (!first) out.push_back(separator);
    const std::u32string romaji = romanize_kana(unit);
    out += capitalize ? capitalize_first(romaji) : romaji;
    first = false;
  }
  return out;
}

// A unit is what gets one capital and one separator. "がっこう" splits into が, っこ and う, which become
// "Ga-Kko-U".
std::vector<std::u32string> split_kana_units(std::u32string_view run) {
  std::vector<std::u32string> units;
  // Moves one character into the unit if it fits, and reports whether it did, so that a second
  // optional part is tried only after the first was taken.
  const auto take_if = [&](std::u32string& unit, std::size_t& i, auto&& predicate) {
    if (i < run.size() && predicate(run[i])) {
      unit.push_back(run[i++]);
      return true;
    }
    return false;
  };
  const auto small_ya_yu_yo = [](char32_t cp) { return small_ya_yu_yo_index(cp).has_value(); };
  const auto long_mark = [](char32_t cp) { return cp == kLongVowelMark; };

  for (std::size_t i = 0; i < run.size();) {
    const char32_t cp = run[i];
    // A long mark belongs to the unit before it: "ラーメン" splits into ラー, メ and ン, giving
    // "Raa-Me-N".
    if (cp == kLongVowelMark && !units.empty()) {
      units.back().push_back(cp);
      ++i;
      continue;
    }
    std::u32string unit(1, cp);
    ++i;
    if (is_small_tsu(cp)) {
      const auto doubled = [](char32_t next) { return is_kana(next) && !is_small_tsu(next); };
      // A small tsu binds forward, since it doubles the consonant that follows: "っきゃ" is one unit,
      // spelled "kkya". Before another small tsu it stays alone.
      if (take_if(unit, i, doubled)) take_if(unit, i, small_ya_yu_yo);
    } else if (cp != kLongVowelMark) {
      if (take_if(unit, i, small_ya_yu_yo)) take_if(unit, i, long_mark);
    }
    units.push_back(std::move(unit));
  }
  return units;
}

std::u32string romanize_kana(std::u32string_view unit) {
  std::u32string out;
  // Remembered for the long mark, which repeats it: "キュー" gives "kyu" and then another "u".
  std::optional<char32_t> last_letter;
  for (std::size_t i = 0; i < unit.size();) {
    const char32_t cp = unit[i];
    if (is_small_tsu(cp)) {
      // The doubled consonant: the first letter of what follows, except before an n.
      if (i + 1 < unit.size()) {
        const auto next = kana_row_romaji(unit[i + 1]);
        if (next && next->front() != 'n') out.push_back(static_cast<unsigned char>(next->front()));
      }
      ++i;
      continue;
    }
    if (cp == kLongVowelMark) {
      if (last_letter) out.push_back(*last_letter);
      ++i;
      continue;
    }
    // The pair must be tried before the single row, or きゃ would come out as "kiya".
    if (i + 1 < unit.size()) {
      if (const auto combined = combined_romaji(cp, unit[i + 1])) {
        append_ascii(out, *combined);
        last_letter = static_cast<unsigned char>(combined->back());
        i += 2;
        continue;
      }
    }
    if (const auto romaji = kana_row_romaji(cp)) {
      append_ascii(out, *romaji);
      last_letter = static_cast<unsigned char>(romaji->back());
    } else {
      // A character of the kana blocks without a row, such as the middle dot ・, is kept as it
      // stands.
      out.push_back(cp);
    }
    ++i;
  }
  return out;
}

std::u32string capitalize_first(std::u32string_view text) {
  // A lone small tsu is spelled as nothing, so empty text does arrive here, and front() needs at
  // least one character.
  if (text.empty()) return {};
  std::u32string out = to_upper_full(text.front());
  out += text.substr(1);
  return out;
}

}  // namespace vexan::core::titles
