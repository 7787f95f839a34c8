#include "sync/sync_run_claim.h"

#include <mutex>
#include <set>
#include <utility>

namespace vexan::sync {
namespace {

// The rules that are running in this process; commands run on several worker threads.
struct RunningRules {
  std::mutex mutex;
  std::set<std::string> ids;
};

RunningRules& running_rules() {
  static RunningRules rules;
  return rules;
}

}  // namespace

SyncRunClaim::SyncRunClaim(std::string rule_id) : rule_id_(std::move(rule_id)) {
  RunningRules& rules = running_rules();
  const std::lock_guard lock(rules.mutex);
  held_ = rules.ids.insert(rule_id_).second;
}

SyncRunClaim::~SyncRunClaim() {
  if (!held_) return;
  RunningRules& rules = running_rules();
  const std::lock_guard lock(rules.mutex);
  rules.ids.erase(rule_id_);
}

}  // namespace vexan::sync
