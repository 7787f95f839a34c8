#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexan::core::titles {

struct SlugOptions {
  // Written between syllables.
  char32_t separator = U'-';
  // When clear, only alphanumeric and white-space characters outside runs are written.
  bool keep_other = true;
  // Upper-case the first character of every syllable.
  bool capitalize = true;
};

// Chinese characters become pinyin and kana become romaji, syllable by syllable; full-width
// ASCII forms and the ideographic space are narrowed; everything else stays in place.
std::string slugify_title(std::string_view title, const SlugOptions& options);

// Converts one run of Han characters and kana and appends it to `out`.
void flush_cjk_run(std::u32string& out, std::u32string_view run, const SlugOptions& options);

// The readings of a run of Han characters joined by the separator.
std::u32string han_to_pinyin(std::u32string_view run, const SlugOptions& options);

// The next reading at or after `pos`, passing over characters without one; `pos` ends up past
// the character read. None when the run holds no further reading.
std::optional<std::string_view> next_pinyin_syllable(std::u32string_view run, std::size_t& pos);

std::u32string kana_to_romaji(std::u32string_view run, char32_t separator, bool capitalize);
std::vector<std::u32string> split_kana_units(std::u32string_view run);
std::u32string romanize_kana(std::u32string_view unit);
std::u32string capitalize_first(std::u32string_view text);

}  // namespace vexan::core::titles
