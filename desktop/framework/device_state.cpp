#include "desktop/framework/device_state.h"

#include <cassert>
#include <utility>

#include "core/log.h"
#include "desktop/framework/fair_lock.h"
#include "desktop/framework/watched_transport.h"

namespace vexan::desktop {

// The device lock and the open player it guards, shared by every copy of the state.
struct DeviceState::Slot {
  FairLock lock;
  std::unique_ptr<core::Transport> transport;
  std::optional<core::UsbDeviceDescription> device;
  std::function<void()> on_player_gone;
};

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
    : slot_(std::make_shared<Slot>()), song_cache_(std::make_shared<SongCache>(clock)) {}

core::DeviceLease DeviceState::lock() {
  slot_->lock.lock();
  drop_if_gone();
  return lease();
}

std::optional<core::DeviceLease> DeviceState::try_lock() {
  if (!slot_->lock.try_lock()) return std::nullopt;
  drop_if_gone();
  return lease();
}

std::uint64_t DeviceState::lock_queue() const {
  return slot_->lock.queued();
}

core::Transport* DeviceState::held_transport() const {
  return slot_->transport.get();
}

void DeviceState::unlock() {
  drop_if_gone();
  slot_->lock.unlock();
}

std::unique_ptr<core::Transport> DeviceState::exchange_transport(
    const core::DeviceLease& held, std::unique_ptr<core::Transport> transport,
    std::optional<core::UsbDeviceDescription> device) {
  assert(held.holds(*this));
  (void)held;
  if (transport) transport = std::make_unique<WatchedTransport>(std::move(transport));
  slot_->device = transport ? std::move(device) : std::nullopt;
  return std::exchange(slot_->transport, std::move(transport));
}

std::optional<core::UsbDeviceDescription> DeviceState::held_device(
    const core::DeviceLease& held) const {
  assert(held.holds(*this));
  (void)held;
  return slot_->transport ? slot_->device : std::nullopt;
}

void DeviceState::drop_if_gone() {
  std::unique_ptr<core::Transport>& transport = slot_->transport;
  if (transport == nullptr || !transport->device_gone()) return;
  core::log::get("vexan_desktop::commands")->warn("player left the bus; connection closed");
  // Closing a link whose device is gone only frees the handle.
  transport.reset();
  slot_->device.reset();
  // With the device lock held, which may be followed by the cache lock, never the reverse.
  song_cache_->clear();
  if (slot_->on_player_gone) slot_->on_player_gone();
}

void DeviceState::on_player_gone(std::function<void()> callback) {
  slot_->on_player_gone = std::move(callback);
}

void DeviceState::close_device() {
  {
    const core::DeviceLease held = lock();
    // Closed while the lock is held, so no command can still be using it.
    exchange_transport(held, nullptr).reset();
    // Before the lock goes, so that a listing queued behind the close never answers from it.
    song_cache_->clear();
  }
}

}  // namespace vexan::desktop
