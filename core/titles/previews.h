#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vexan::core::titles {

// One song whose title is to be previewed or converted, as the page names it.
struct RenameItemInput {
  std::uint32_t file_no = 0;
  std::uint8_t mem_unit = 0;
  std::string title;
};

// What a title rule would make of one song's title.
struct RenamePreview {
  std::uint32_t file_no = 0;
  std::uint8_t mem_unit = 0;
  std::string original;
  std::string new_title;
  bool changed = false;

  bool operator==(const RenamePreview&) const = default;
};

// The slug rule as every caller applies it: '-' between syllables, other characters kept,
// syllables capitalised.
std::vector<RenamePreview> preview_slug_items(const std::vector<RenameItemInput>& items);

// The strip rule with all three removals on and the given stop words.
std::vector<RenamePreview> preview_strip_items(const std::vector<RenameItemInput>& items,
                                               const std::vector<std::string>& custom_words);

}  // namespace vexan::core::titles
