#pragma once

#include <string>

namespace vexan::sync {

// Marks a sync rule as running for as long as the claim lives. Two runs of one rule at once
// would both upload the songs the unit lacks, and no later run removes the extra copies, so a
// rule is run by one call at a time.
class SyncRunClaim {
 public:
  // Takes the rule's claim unless another run holds it.
  explicit SyncRunClaim(std::string rule_id);
  ~SyncRunClaim();
  SyncRunClaim(const SyncRunClaim&) = delete;
  SyncRunClaim& operator=(const SyncRunClaim&) = delete;

  // False when another run of the rule held the claim first.
  bool held() const { return held_; }

 private:
  std::string rule_id_;
  bool held_ = false;
};

}  // namespace vexan::sync
