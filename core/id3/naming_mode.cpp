/*
 * Rewrites a title in up to two optional passes, each fed by the one before, so the slug pass sees
 * only what stripping left.
 */
#include "core/id3/naming_mode.h"

#include "core/titles/slug.h"
#include "core/titles/strip.h"

namespace vexan::core {

std::string apply_naming_mode(std::string_view title, const UploadTextOptions& options) {
  std::string result(title);
  if (options.apply_strip) {
    const titles::StripOptions strip{options.custom_stop_words, options.strip_parentheses,
                                     options.strip_quotes, options.strip_quality_tags};
    result = titles::strip_title(result, strip).text;
  }
  // A title that stripping has emptied still goes through this step.
  if (options.apply_slug) {
    result = titles::slugify_title(result, titles::SlugOptions{U'-', true, true});
  }
  return result;
}

}  // namespace vexan::core
