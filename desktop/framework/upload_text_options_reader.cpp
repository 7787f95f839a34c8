/*
 * Reads upload text options from JSON in either of two shapes, by key from an object or by
 * position from an array. Both readers start from default options and overwrite just the values
 * given, using one shared field order. The first value of the wrong type ends the read with its
 * error.
 */
#include "desktop/framework/upload_text_options_reader.h"

#include <array>
#include <string_view>

#include "desktop/framework/json_reader.h"

namespace vexan::desktop {
namespace {

// The order is also the array form's order and must match flags_of, since both are indexed by the
// same i.
constexpr std::array<std::string_view, 5> kFlagKeys = {
    "applySlug", "applyStrip", "stripParentheses", "stripQuotes", "stripQualityTags"};
constexpr std::string_view kWordsKey = "customStopWords";
constexpr std::size_t kFieldCount = kFlagKeys.size() + 1;

// The pointers lead into the caller's options and are valid only while that object lives.
std::array<bool*, kFlagKeys.size()> flags_of(core::UploadTextOptions& options) {
  return {&options.apply_slug, &options.apply_strip, &options.strip_parentheses,
          &options.strip_quotes, &options.strip_quality_tags};
}

core::Result<core::UploadTextOptions> read_object(const Json& object) {
  core::UploadTextOptions options;
  const auto flags = flags_of(options);
  for (std::size_t i = 0; i < kFlagKeys.size(); ++i) {
    const auto it = object.find(std::string(kFlagKeys[i]));
    // A missing key keeps the default; a key that is present must hold a boolean.
    if (it == object.end()) continue;
    VEXAN_TRY_ASSIGN(*flags[i], json_reader::read_bool(*it));
  }
  if (const auto it = object.find(std::string(kWordsKey)); it != object.end()) {
    VEXAN_TRY_ASSIGN(options.custom_stop_words, json_reader::read_text_list(*it));
  }
  return options;
}

// The values in field order; those missing at the end keep their defaults.
core::Result<core::UploadTextOptions> read_array(const Json& array) {
  core::UploadTextOptions options;
  const auto flags = flags_of(options);
  // With 2 values only applySlug and applyStrip are read; with 7 the first six are read and the
  // length is refused below.
  const std::size_t given = std::min(array.size(), kFieldCount);
  for (std::size_t i = 0; i < given; ++i) {
    // Indexes 0 to 4 are flags; index 5 is the word list.
    if (i < flags.size()) {
      VEXAN_TRY_ASSIGN(*flags[i], json_reader::read_bool(array[i]));
    } else {
      VEXAN_TRY_ASSIGN(options.custom_stop_words, json_reader::read_text_list(array[i]));
    }
  }
  // Checked after the reads, so a wrong type among the first six is reported before the excess
  // length.
  if (array.size() > kFieldCount) {
    return json_reader::invalid_length(array.size(), "fewer elements in array");
  }
  return options;
}

}  // namespace

core::Result<core::UploadTextOptions> read_upload_text_options(const Json& value) {
  if (value.is_object()) return read_object(value);
  if (value.is_array()) return read_array(value);
  return json_reader::invalid_type(value, "struct UploadTextOptions");
}

}  // namespace vexan::desktop
