#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace vexan::sync {

// Keys keep the order in which a form declares them.
using Json = nlohmann::ordered_json;

// One folder-sync rule: a local folder mirrored onto a memory unit, optionally feeding a
// playlist on that unit.
struct SyncRule {
  std::string id;
  std::string local_path;
  std::uint8_t mem_unit = 0;
  std::optional<std::uint32_t> playlist_file_no;
  // Whole seconds since 1970 at the end of the last finished mirror run.
  std::optional<std::uint64_t> last_sync_at;

  friend bool operator==(const SyncRule&, const SyncRule&) = default;
};

// The rule as the page and the rule file see it: the five keys in field order, null for an
// absent value.
Json to_json(const SyncRule& rule);

// The rules of a rule file; none when any part of it is not a valid rule list (a bad rule
// spoils the whole file, never just itself). Accepts each rule as an object (keys in any
// order, unknown keys skipped, each key at most once) or as an array of the five values.
std::optional<std::vector<SyncRule>> parse_sync_rules(std::string_view text);

// The rule file's text: two-space indentation, "[]" for no rules, no final line break.
// Fails with "序列化失败: {}" when a text is not valid UTF-8.
core::Result<std::string> serialize_sync_rules(const std::vector<SyncRule>& rules);

}  // namespace vexan::sync
