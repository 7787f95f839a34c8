#include "desktop/framework/device_state.h"

#include "core/log.h"
#include "desktop/framework/watched_transport.h"

namespace vexan::desktop {

core::CoreError not_connected_error() {
  return core::CoreError::other(kNotConnected);
}

DeviceSlot::Guard::~Guard() {
  if (slot_ == nullptr) return;
  slot_->drop_if_gone();
  slot_->lock_.unlock();
}

void DeviceSlot::Guard::replace(std::unique_ptr<core::Transport> transport) {
  slot_->transport_ =
      transport ? std::make_unique<WatchedTransport>(std::move(transport)) : nullptr;
}

std::unique_ptr<core::Transport> DeviceSlot::Guard::take() {
  return std::move(slot_->transport_);
}

DeviceSlot::Guard DeviceSlot::lock() {
  lock_.lock();
  drop_if_gone();
  return Guard(*this);
}

std::optional<DeviceSlot::Guard> DeviceSlot::try_lock() {
  if (!lock_.try_lock()) return std::nullopt;
  drop_if_gone();
  return Guard(*this);
}

void DeviceSlot::drop_if_gone() {
  if (transport_ == nullptr || !transport_->device_gone()) return;
  core::log::get("vexan_desktop::commands")->warn("player left the bus; connection closed");
  // Closing a link whose device is gone only frees the handle.
  transport_.reset();
  if (on_player_gone_) on_player_gone_();
}

std::optional<std::vector<SongEntry>> SongCache::fresh(std::uint8_t mem_unit) const {
  if (!has_slot(mem_unit)) return std::nullopt;
  const std::lock_guard lock(mutex_);
  const auto& slot = slots_[mem_unit];
  if (!slot) return std::nullopt;
  if (!listing_is_fresh(slot->listed_at, clock_.now())) return std::nullopt;
  return slot->songs;
}

void SongCache::store(std::uint8_t mem_unit, std::vector<SongEntry> songs) {
  if (!has_slot(mem_unit)) return;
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
  return slots_[mem_unit].has_value();
}

DeviceState::DeviceState(const core::MonotonicClock& clock)
    : device_(std::make_shared<DeviceSlot>()), song_cache_(std::make_shared<SongCache>(clock)) {
  // Runs with the device lock held, which may be followed by the cache lock, never the reverse.
  device_->on_player_gone([cache = song_cache_] { cache->clear(); });
}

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
