/*
 * Runs a title rule over a list of items and records the old title, the new one and whether they
 * differ. Both public functions fix their options once and share the same loop, which keeps the
 * order and any repeated items.
 */
#include "core/titles/previews.h"

#include "core/titles/slug.h"
#include "core/titles/strip.h"

namespace vexan::core::titles {
namespace {

template <class Rule>
std::vector<RenamePreview> preview_each(const std::vector<RenameItemInput>& items,
                                        const Rule& rule) {
  std::vector<RenamePreview> previews;
  previews.reserve(items.size());
  for (const auto& item : items) {
    std::string new_title = rule(item.title);
    // Must be worked out before the push below, which moves new_title away.
    const bool changed = new_title != item.title;
    previews.push_back({item.file_no, item.mem_unit, item.title, std::move(new_title), changed});
  }
  return previews;
}

}  // namespace

std::vector<RenamePreview> preview_slug_items(const std::vector<RenameItemInput>& items) {
  // Filled by position: separator, keep_other, capitalize. Swapping the two flags in SlugOptions
  // would still compile.
  const SlugOptions options{U'-', true, true};
  return preview_each(items,
                      [&](const std::string& title) { return slugify_title(title, options); });
}

std::vector<RenamePreview> preview_strip_items(const std::vector<RenameItemInput>& items,
                                               const std::vector<std::string>& custom_words) {
  const StripOptions options{custom_words, true, true, true};
  return preview_each(items,
                      [&](const std::string& title) { return strip_title(title, options).text; });
}

}  // namespace vexan::core::titles
