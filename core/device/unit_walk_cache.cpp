#include "core/device/unit_walk_cache.h"

namespace vexan::core {

std::optional<UnitWalk> UnitWalkCache::fresh(std::uint8_t mem_unit) const {
  if (!has_slot(mem_unit)) return std::nullopt;
  const auto now = clock_.now();
  const std::lock_guard lock(mutex_);
  const Slot& slot = slots_[mem_unit];
  if (!slot.files || !listing_is_fresh(slot.walked_at, now, fresh_for_)) return std::nullopt;
  return UnitWalk{slot.files, slot.generation};
}

std::uint64_t UnitWalkCache::store(std::uint8_t mem_unit, std::vector<RioFile> files) {
  return store(mem_unit, std::make_shared<const std::vector<RioFile>>(std::move(files)));
}

std::uint64_t UnitWalkCache::store(std::uint8_t mem_unit, UnitFiles shared) {
  if (!has_slot(mem_unit)) return 0;
  const auto now = clock_.now();
  const std::lock_guard lock(mutex_);
  slots_[mem_unit].files = std::move(shared);
  slots_[mem_unit].walked_at = now;
  return slots_[mem_unit].generation;
}

void UnitWalkCache::invalidate(std::uint8_t mem_unit) {
  if (!has_slot(mem_unit)) return;
  const std::lock_guard lock(mutex_);
  slots_[mem_unit].files.reset();
  ++slots_[mem_unit].generation;
}

void UnitWalkCache::clear() {
  const std::lock_guard lock(mutex_);
  for (Slot& slot : slots_) {
    slot.files.reset();
    ++slot.generation;
  }
}

bool UnitWalkCache::filled(std::uint8_t mem_unit) const {
  if (!has_slot(mem_unit)) return false;
  const std::lock_guard lock(mutex_);
  return slots_[mem_unit].files != nullptr;
}

std::uint64_t UnitWalkCache::generation(std::uint8_t mem_unit) const {
  if (!has_slot(mem_unit)) return 0;
  const std::lock_guard lock(mutex_);
  return slots_[mem_unit].generation;
}

}  // namespace vexan::core
