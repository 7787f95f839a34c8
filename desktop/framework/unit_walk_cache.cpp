#include "desktop/framework/unit_walk_cache.h"

#include "desktop/framework/listing_freshness.h"
#include "desktop/framework/song_entry_from_file.h"

namespace vexan::desktop {

UnitListing unit_listing_from_files(const std::vector<core::RioFile>& files,
                                    std::uint8_t mem_unit) {
  UnitListing listing;
  for (const auto& file : files) {
    std::vector<SongEntry>* kept = file.type == core::kFileTypeMpg3       ? &listing.songs
                                   : file.type == core::kFileTypePlaylist ? &listing.playlists
                                                                          : nullptr;
    if (kept == nullptr) continue;
    SongEntry entry = song_entry_from_file(file);
    entry.mem_unit = mem_unit;
    kept->push_back(std::move(entry));
  }
  return listing;
}

std::optional<WalkAnswer> UnitWalkCache::fresh(std::uint8_t mem_unit, ListingKind kind) const {
  if (!has_slot(mem_unit)) return std::nullopt;
  const auto now = clock_.now();
  const std::lock_guard lock(mutex_);
  const Slot& slot = slots_[mem_unit];
  if (!slot.listing || !listing_is_fresh(slot.walked_at, now)) return std::nullopt;
  return WalkAnswer{kind == ListingKind::songs ? slot.listing->songs : slot.listing->playlists,
                    slot.changes};
}

std::uint64_t UnitWalkCache::store(std::uint8_t mem_unit, UnitListing listing) {
  if (!has_slot(mem_unit)) return 0;
  const auto now = clock_.now();
  const std::lock_guard lock(mutex_);
  slots_[mem_unit].listing = std::move(listing);
  slots_[mem_unit].walked_at = now;
  return slots_[mem_unit].changes;
}

void UnitWalkCache::invalidate(std::uint8_t mem_unit) {
  if (!has_slot(mem_unit)) return;
  const std::lock_guard lock(mutex_);
  slots_[mem_unit].listing.reset();
  ++slots_[mem_unit].changes;
}

void UnitWalkCache::clear() {
  const std::lock_guard lock(mutex_);
  for (Slot& slot : slots_) {
    slot.listing.reset();
    ++slot.changes;
  }
}

bool UnitWalkCache::filled(std::uint8_t mem_unit) const {
  if (!has_slot(mem_unit)) return false;
  const std::lock_guard lock(mutex_);
  return slots_[mem_unit].listing.has_value();
}

std::uint64_t UnitWalkCache::changes(std::uint8_t mem_unit) const {
  if (!has_slot(mem_unit)) return 0;
  const std::lock_guard lock(mutex_);
  return slots_[mem_unit].changes;
}

}  // namespace vexan::desktop
