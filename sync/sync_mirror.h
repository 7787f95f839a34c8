#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "sync/sync_context.h"
#include "sync/sync_rule_store.h"

namespace vexan::sync {

// What one mirror run did: local names uploaded, device names deleted, local names already on
// the unit, and one message per failed step.
struct SyncReport {
  std::vector<std::string> added;
  std::vector<std::string> deleted;
  std::vector<std::string> skipped;
  std::vector<std::string> errors;
  // A run given the deletions the user confirmed: device names its plan would have deleted
  // and that were not confirmed, left on the unit. None otherwise.
  std::optional<std::vector<std::string>> not_deleted{};

  friend bool operator==(const SyncReport&, const SyncReport&) = default;
};

// {"added":[...],"deleted":[...],"skipped":[...],"errors":[...]}, and "not_deleted":[...]
// after them for a run given the confirmed deletions.
Json to_json(const SyncReport& report);

// The name a song's record carries without its folder: the text after the last "\" or "/".
std::string device_name(const std::string& record_name);

// A real run, or a dry run that plans the same and only reports it: the unit's songs are only
// listed, and the rule file is left as it is.
enum class SyncMode : std::uint8_t { Run, DryRun };

// Runs the rule with that id once: the unit's songs are made to match the MP3 files of the
// rule's folder. The device lock is taken around each device operation only, so other
// commands and WebDAV requests may use the player between two steps. A rule that is running
// already is refused at once ("该规则正在同步"). With `confirmed_deletes`, the device names
// the user confirmed after a dry run, only those songs may be deleted: the folder may have
// lost more files since, and their songs stay, reported in `not_deleted`.
core::Result<SyncReport> mirror_sync(
    SyncContext& context, const SyncRuleStore& store, const std::string& rule_id,
    SyncMode mode = SyncMode::Run,
    const std::optional<std::vector<std::string>>& confirmed_deletes = std::nullopt);

}  // namespace vexan::sync
