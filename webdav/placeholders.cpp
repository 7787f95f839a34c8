/*
 * Holds announced names with the time they were added and lets them go after kHeldFor. No timer
 * runs: each public method takes the lock and calls prune first, so expired names are gone before
 * it looks.
 */
#include "webdav/placeholders.h"

#include <algorithm>

namespace vexan::webdav {

// The caller holds mutex_. However many names expire together, the count rises by one, which is
// enough to make it differ.
void Placeholders::prune() const {
  const auto now = clock_.now();
  if (std::erase_if(held_, [&](const auto& entry) { return now - entry.second >= kHeldFor; }) > 0) {
    ++changes_;
  }
}

void Placeholders::add(std::uint8_t mem_unit, std::string name) {
  const std::lock_guard lock(mutex_);
  prune();
  // Adding a held name again restarts its 60 seconds.
  held_.insert_or_assign({mem_unit, std::move(name)}, clock_.now());
  ++changes_;
}

bool Placeholders::remove(std::uint8_t mem_unit, std::string_view name) {
  const std::lock_guard lock(mutex_);
  prune();
  if (held_.erase({mem_unit, std::string(name)}) == 0) return false;
  ++changes_;
  return true;
}

std::uint64_t Placeholders::changes() const {
  const std::lock_guard lock(mutex_);
  // Without this an expiry would not show in the count until some other call pruned.
  prune();
  return changes_;
}

bool Placeholders::contains(std::uint8_t mem_unit, std::string_view name) const {
  const std::lock_guard lock(mutex_);
  prune();
  return held_.contains({mem_unit, std::string(name)});
}

std::vector<std::string> Placeholders::names(std::uint8_t mem_unit) const {
  const std::lock_guard lock(mutex_);
  prune();
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> found;
  for (const auto& [key, since] : held_) {
    if (key.first == mem_unit) found.emplace_back(since, key.second);
  }
  // The map is ordered by name; sorting the pairs puts the oldest first, and equal times by name.
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [since, name] : found) names.push_back(std::move(name));
  return names;
}

}  // namespace vexan::webdav
