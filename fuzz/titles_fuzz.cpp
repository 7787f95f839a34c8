// The title rules with any options on any bytes: slug, strip, the upload naming mode and the
// previews. Invalid UTF-8 in, valid UTF-8 out.
#include <cstdint>
#include <string>
#include <vector>

#include "core/id3/naming_mode.h"
#include "core/titles/previews.h"
#include "core/titles/slug.h"
#include "core/titles/strip.h"
#include "fuzz/fuzz_check.h"

using namespace vexan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::uint8_t choices = input.byte();
  const std::uint8_t separator = input.byte();
  std::vector<std::string> words;
  for (std::uint8_t n = input.byte() % 4; n > 0; --n) words.push_back(input.line());
  const std::string title = input.rest_text();

  core::titles::SlugOptions slug;
  slug.separator = (choices & 1) != 0 ? U'-' : static_cast<char32_t>(separator);
  slug.keep_other = (choices & 2) != 0;
  slug.capitalize = (choices & 4) != 0;
  fuzz::check_utf8(core::titles::slugify_title(title, slug), "a slug is UTF-8");

  core::titles::StripOptions strip;
  strip.custom_words = words;
  strip.strip_parentheses = (choices & 8) != 0;
  strip.strip_quotes = (choices & 16) != 0;
  strip.strip_quality_tags = (choices & 32) != 0;
  const core::titles::StripResult stripped = core::titles::strip_title(title, strip);
  fuzz::check_utf8(stripped.text, "a stripped title is UTF-8");

  core::UploadTextOptions naming;
  naming.apply_slug = (choices & 64) != 0;
  naming.apply_strip = (choices & 128) != 0;
  naming.strip_parentheses = strip.strip_parentheses;
  naming.strip_quotes = strip.strip_quotes;
  naming.strip_quality_tags = strip.strip_quality_tags;
  naming.custom_stop_words = words;
  // With no rule chosen the title is kept byte for byte (a file name's stem may be GBK that the
  // player's reading rule still decodes); any rule writes UTF-8.
  const std::string named = core::apply_naming_mode(title, naming);
  if (naming.apply_slug || naming.apply_strip) {
    fuzz::check_utf8(named, "a named title is UTF-8");
  } else {
    fuzz::check(named == title, "no rule keeps the title");
  }

  const std::vector<core::titles::RenameItemInput> items = {{1, 0, title}};
  for (const auto& preview : core::titles::preview_slug_items(items)) {
    fuzz::check_utf8(preview.new_title, "a slug preview is UTF-8");
  }
  for (const auto& preview : core::titles::preview_strip_items(items, words)) {
    fuzz::check_utf8(preview.new_title, "a strip preview is UTF-8");
  }
  return 0;
}
