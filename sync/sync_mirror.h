#pragma once

#include <cstdint>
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

  friend bool operator==(const SyncReport&, const SyncReport&) = default;
};

// {"added":[...],"deleted":[...],"skipped":[...],"errors":[...]}
Json to_json(const SyncReport& report);

// The name a song's record carries without its folder: the text after the last "\" or "/".
std::string device_name(const std::string& record_name);

// A real run, or a dry run that plans the same and only reports it: the unit's songs are only
// listed, and the rule file is left as it is.
enum class SyncMode : std::uint8_t { Run, DryRun };

// Runs the rule with that id once: the unit's songs are made to match the MP3 files of the
// rule's folder. The device lock is taken around each device operation only, so other
// commands and WebDAV requests may use the player between two steps. A rule that is running
// already is refused at once ("该规则正在同步").
core::Result<SyncReport> mirror_sync(SyncContext& context, const SyncRuleStore& store,
                                     const std::string& rule_id, SyncMode mode = SyncMode::Run);

}  // namespace vexan::sync
