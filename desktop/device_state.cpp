/*
 * Holds the open player connection behind one mutex and a song listing per memory unit behind
 * another. A Guard is built from the held lock and the address of the transport, so whoever has
 * one can swap or take the transport while others wait. Listings are stored with the time they
 * came in and handed out while they count as fresh. Closing the device drops the connection and
 * empties the listings.
 */
#include "desktop/device_state.h"

namespace vexan::desktop {

core::CoreError not_connected_error() {
  return core::CoreError::other(kNotConnected);
}

// Assigning destroys the transport that was held before, if there was one.
void DeviceSlot::Guard::replace(std::unique_ptr<core::Transport> transport) {
  *transport_ = std::move(transport);
}

std::unique_ptr<core::Transport> DeviceSlot::Guard::take() {
  // Moving out leaves null behind, so the next holder of the lock finds no transport.
  return std::move(*transport_);
}

DeviceSlot::Guard DeviceSlot::lock() {
  return Guard(std::unique_lock(mutex_), &transport_);
}

std::optional<DeviceSlot::Guard> DeviceSlot::try_lock() {
  std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return std::nullopt;
  return Guard(std::move(lock), &transport_);
}

std::optional<std::vector<SongEntry>> SongCache::fresh(std::uint8_t mem_unit) const {
  // The unit number indexes slots_ directly, so it is checked before each access.
  if (!has_slot(mem_unit)) return std::nullopt;
  const std::lock_guard lock(mutex_);
  const auto& slot = slots_[mem_unit];
  if (!slot) return std::nullopt;
  // A listing that is too old stays in its slot; it is only withheld from the caller.
  if (!listing_is_fresh(slot->listed_at, clock_.now())) return std::nullopt;
  return slot->songs;
}

void SongCache::store(std::uint8_t mem_unit, std::vector<SongEntry> songs) {
  if (!has_slot(mem_unit)) return;
  // The clock is read before waiting for the mutex, so any wait counts towards the listing's age.
  const auto now = clock_.now();
  const std::lock_guard lock(mutex_);
  slots_[mem_unit] = SongCacheEntry{std::move(songs), now};
}

void SongCache::invalidate(std::uint8_t mem_unit) {
  if (!has_slot(mem_unit)) return;
  walks_.invalidate(mem_unit);
  const std::lock_guard lock(mutex_);
  slots_[mem_unit].reset();
}

void SongCache::clear() {
  walks_.clear();
  const std::lock_guard lock(mutex_);
  for (auto& slot : slots_) slot.reset();
}

bool SongCache::filled(std::uint8_t mem_unit) const {
  if (!has_slot(mem_unit)) return false;
  const std::lock_guard lock(mutex_);
  // Age plays no part here: a listing that fresh() withholds as too old still counts as filled.
  return slots_[mem_unit].has_value();
}

DeviceState::DeviceState(const core::MonotonicClock& clock)
    : device_(std::make_shared<DeviceSlot>()), song_cache_(std::make_shared<SongCache>(clock)) {}

void DeviceState::close_device() {
  std::unique_ptr<core::Transport> dropped;
  {
    auto guard = device_->lock();
    dropped = guard.take();
    // Closed while the lock is held, so no command can still be using it.
    dropped.reset();
  }
  song_cache_->clear();
}

}  // namespace vexan::desktop
