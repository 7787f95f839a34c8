/*
 * Finds a character's Mandarin reading by a range check and then a binary search over sorted code
 * points. A character counts as Han only when both succeed.
 */
#include "core/titles/pinyin_table.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "core/titles/pinyin_table_data.h"

namespace vexan::core::titles {
namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

constexpr std::array<CodeRange, 5> kHanRanges{{
    {0x3007, 0x9FFF},
    {0xE815, 0xE864},
    {0xFA18, 0xFA18},
    {0x20000, 0x2EBD9},
    {0x2F835, 0x32389},
}};

bool in_han_ranges(char32_t cp) {
  return std::any_of(kHanRanges.begin(), kHanRanges.end(),
                     [cp](const CodeRange& r) { return cp >= r.first && cp <= r.last; });
}

}  // namespace

std::optional<std::string_view> pinyin_reading(char32_t cp) {
  if (!in_han_ranges(cp)) return std::nullopt;
  const auto& points = pinyin_data::kCodePoints;
  // Needs the points in ascending order. For a point not in the table the search stops at the next
  // higher one or at the end, hence both checks below.
  const auto found = std::lower_bound(points.begin(), points.end(), static_cast<std::uint32_t>(cp));
  if (found == points.end() || *found != cp) return std::nullopt;
  const auto index = static_cast<std::size_t>(found - points.begin());
  // The two arrays run in parallel, so they must change together.
  return pinyin_data::kSyllables[pinyin_data::kSyllableIndex[index]];
}

bool is_han_character(char32_t cp) {
  return pinyin_reading(cp).has_value();
}

}  // namespace vexan::core::titles
