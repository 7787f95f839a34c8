/*
 * Keeps the last walk of each memory unit behind one mutex and hands it out by shared pointer, so
 * a reader's list outlives a later store or invalidation. Storing replaces the files, the slots'
 * bytes and the time together and leaves the generation alone; only invalidating or clearing
 * raises it. Stale walks are not removed, just refused when read.
 */
#include "core/device/unit_walk_cache.h"

#include <algorithm>

namespace vexan::core {

std::optional<UnitWalk> UnitWalkCache::fresh(std::uint8_t mem_unit) const {
  if (!has_slot(mem_unit)) return std::nullopt;
  // Read before locking, so a store may slip in between and leave `walked_at` later than `now`;
  // `listing_is_fresh` counts that as no time passed.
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
  // The null records also drop an earlier walk's bytes, which would not match the new files by
  // index.
  return store(mem_unit, std::move(shared), nullptr);
}

std::uint64_t UnitWalkCache::store(std::uint8_t mem_unit, SlotListing listing) {
  return store(mem_unit, std::make_shared<const std::vector<RioFile>>(std::move(listing.files)),
               trimmed_records(std::move(listing.records)));
}

std::uint64_t UnitWalkCache::store(std::uint8_t mem_unit, UnitFiles shared, Records records) {
  if (!has_slot(mem_unit)) return 0;
  const auto now = clock_.now();
  const std::lock_guard lock(mutex_);
  slots_[mem_unit].files = std::move(shared);
  slots_[mem_unit].records = std::move(records);
  slots_[mem_unit].walked_at = now;
  return slots_[mem_unit].generation;
}

UnitWalkCache::Records UnitWalkCache::trimmed_records(std::vector<Bytes> records) {
  for (Bytes& record : records) {
    // Only a whole record can be put back as the player sent it.
    if (record.size() != kFileRecordSize) {
      // Emptied, not erased, so that records and files keep the same indexes.
      record.clear();
      continue;
    }
    const auto last = std::find_if(record.rbegin(), record.rend(), [](auto b) { return b != 0; });
    // The distance from `rend()` is the length up to the last nonzero byte: if that is at index
    // 99, 100 bytes stay.
    record.resize(static_cast<std::size_t>(record.rend() - last));
    record.shrink_to_fit();
  }
  return std::make_shared<const std::vector<Bytes>>(std::move(records));
}

std::optional<Bytes> UnitWalkCache::record(std::uint8_t mem_unit, std::uint32_t file_no) const {
  if (!has_slot(mem_unit)) return std::nullopt;
  const auto now = clock_.now();
  const std::lock_guard lock(mutex_);
  const Slot& slot = slots_[mem_unit];
  if (!slot.files || !slot.records || !listing_is_fresh(slot.walked_at, now, fresh_for_)) {
    return std::nullopt;
  }
  const auto& files = *slot.files;
  // Bounded by both lists, since nothing here makes their lengths equal.
  for (std::size_t i = 0; i < files.size() && i < slot.records->size(); ++i) {
    if (files[i].file_no != file_no) continue;
    Bytes record = (*slot.records)[i];
    // A record kept empty was not whole.
    if (record.empty()) return std::nullopt;
    record.resize(kFileRecordSize, 0);
    return record;
  }
  return std::nullopt;
}

void UnitWalkCache::invalidate(std::uint8_t mem_unit) {
  if (!has_slot(mem_unit)) return;
  const std::lock_guard lock(mutex_);
  slots_[mem_unit].files.reset();
  slots_[mem_unit].records.reset();
  // Raised even when no walk is kept, as a caller may still hold an older one.
  ++slots_[mem_unit].generation;
}

void UnitWalkCache::clear() {
  const std::lock_guard lock(mutex_);
  for (Slot& slot : slots_) {
    slot.files.reset();
    slot.records.reset();
    ++slot.generation;
  }
}

bool UnitWalkCache::filled(std::uint8_t mem_unit) const {
  if (!has_slot(mem_unit)) return false;
  const std::lock_guard lock(mutex_);
  // Age is not checked, so a stale walk counts too.
  return slots_[mem_unit].files != nullptr;
}

std::uint64_t UnitWalkCache::generation(std::uint8_t mem_unit) const {
  if (!has_slot(mem_unit)) return 0;
  const std::lock_guard lock(mutex_);
  return slots_[mem_unit].generation;
}

}  // namespace vexan::core
