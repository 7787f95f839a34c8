#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/device/transport.h"
#include "core/time.h"
#include "core/titles/previews.h"

namespace vexan::core::rename {

using titles::RenameItemInput;

// The outcome of one item of a title batch. `file_no` and `mem_unit` are the item's own, also
// when the rewrite left the song under a new number.
struct BatchRenameResult {
  std::uint32_t file_no = 0;
  std::uint8_t mem_unit = 0;
  bool success = false;
  std::string original;
  std::string new_title;
  std::string error;  // empty when there is nothing to say

  friend bool operator==(const BatchRenameResult&, const BatchRenameResult&) = default;
};

// Called after every item with its 1-based number, the item count and the current title.
using RenameProgressCallback =
    std::function<void(std::uint64_t current, std::uint64_t total, const std::string& title)>;

// The note of a successful item whose title did not change.
inline constexpr const char* kSlugUnchanged = "无需转换";
inline constexpr const char* kStripUnchanged = "无需去词";
// The progress title of an unchanged item.
inline constexpr const char* kSkippedTitle = "（跳过）";

// Converts each item's title with the slug rule and renames the songs whose title changes.
// Every item gets one result, in item order; a failing item does not stop the rest.
std::vector<BatchRenameResult> batch_to_slug(Transport& transport,
                                             const std::vector<RenameItemInput>& items,
                                             const RenameProgressCallback& progress,
                                             Sleeper& sleeper = real_sleeper(),
                                             const Clock& clock = system_clock());

// The same with the strip rule (all three removals on, the given stop words).
std::vector<BatchRenameResult> batch_to_strip(Transport& transport,
                                              const std::vector<RenameItemInput>& items,
                                              const std::vector<std::string>& custom_words,
                                              const RenameProgressCallback& progress,
                                              Sleeper& sleeper = real_sleeper(),
                                              const Clock& clock = system_clock());

// `text` in double quotes with quotes, backslashes and control characters escaped.
std::string debug_quoted(const std::string& text);

}  // namespace vexan::core::rename
