#pragma once

#include <string>
#include <vector>

namespace vexan::core {

// The title options that travel with an upload; the default changes nothing. The command
// layer reads them from the JSON keys named beside each field.
struct UploadTextOptions {
  bool apply_slug = false;                     // "applySlug"
  bool apply_strip = false;                    // "applyStrip"
  bool strip_parentheses = false;              // "stripParentheses"
  bool strip_quotes = false;                   // "stripQuotes"
  bool strip_quality_tags = false;             // "stripQualityTags"
  std::vector<std::string> custom_stop_words;  // "customStopWords"

  bool operator==(const UploadTextOptions&) const = default;
};

}  // namespace vexan::core
