#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vexan::core::titles {

struct StripOptions {
  // The user's stop words, removed wherever they occur.
  std::vector<std::string> custom_words;
  // Removes bracketed parts, for all ten bracket kinds.
  bool strip_parentheses = false;
  bool strip_quotes = false;
  bool strip_quality_tags = false;
};

struct StripResult {
  std::string text;
  // The pieces taken out, stage by stage, each as it stood in that stage's input.
  std::vector<std::string> removed;
};

// Quality and source tags, in stored order; they are matched longest first.
extern const std::array<std::string_view, 43> QUALITY_TAGS;

// Removes bracketed parts, quoted passages, quality tags and stop words, then tidies white
// space.
StripResult strip_title(std::string_view title, const StripOptions& options);

}  // namespace vexan::core::titles
