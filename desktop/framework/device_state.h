#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/device/device_lock.h"
#include "core/device/transport.h"
#include "core/device/usb_bus.h"
#include "core/result.h"
#include "core/time.h"
#include "desktop/framework/listing_freshness.h"
#include "desktop/framework/song_entry.h"
#include "desktop/framework/unit_walk_cache.h"

namespace vexan::desktop {

// One filled slot of the song cache.
struct SongCacheEntry {
  std::vector<SongEntry> songs;
  std::chrono::steady_clock::time_point listed_at;
};

// The last song list of memory units 0 and 1, behind the song-cache lock. Every operation
// takes and releases the lock itself, so no caller can hold it while it waits for the device
// lock; taking it while holding the device lock is the one allowed order.
class SongCache {
 public:
  static constexpr std::chrono::seconds kFreshFor = kListingFreshFor;

  explicit SongCache(const core::MonotonicClock& clock) : clock_(clock), walks_(clock) {}

  // The units with a slot: those the walk cache keeps too.
  static bool has_slot(std::uint8_t mem_unit) { return UnitWalkCache::has_slot(mem_unit); }

  // A copy of the unit's list while it is fresh; none when empty, stale or not a cached unit.
  std::optional<std::vector<SongEntry>> fresh(std::uint8_t mem_unit) const;
  // Stores a listing made now. Units without a slot are left alone.
  void store(std::uint8_t mem_unit, std::vector<SongEntry> songs);
  // Empties the unit's slot, and the unit's last walk with it. Units without a slot are left
  // alone.
  void invalidate(std::uint8_t mem_unit);
  void clear();
  // Whether the unit's slot is filled (fresh or stale).
  bool filled(std::uint8_t mem_unit) const;
  // The last slot walk of each unit, which both listings are made from.
  UnitWalkCache& walks() { return walks_; }

 private:
  const core::MonotonicClock& clock_;
  UnitWalkCache walks_;
  mutable std::mutex mutex_;
  std::array<std::optional<SongCacheEntry>, 2> slots_;
};

// The one shared state through which commands reach the player: the open player (or none)
// behind the device lock, and the song cache. Copies share the contents; the WebDAV server
// and a sync run take the same lock through a copy or a reference.
//
// The lock is handed on first come, first served, so a job that takes it once per step lets
// a waiting command in between two steps. A player that left the bus (a removal notice, or a
// call that found no device) is let go when the lock is next taken or released: the command
// that met the failure answers its own error, everyone after it finds no player.
class DeviceState final : public core::DeviceLock {
 public:
  explicit DeviceState(const core::MonotonicClock& clock = core::steady_clock());

  // Waits for the device lock, behind everyone who asked before.
  core::DeviceLease lock() override;
  // Takes the device lock only when nobody holds it or waits for it.
  std::optional<core::DeviceLease> try_lock() override;
  void invalidate_song_cache(std::uint8_t mem_unit) override { song_cache_->invalidate(mem_unit); }
  core::UnitWalkCache* walk_cache() override { return &song_cache_->walks().files(); }

  // With `held`, a lease of this state: stores `transport` (or none) as the open player and
  // hands back the one held before, for the caller to close while it still holds the lock.
  // `device` is the enumerated device the new transport was opened from, when known.
  std::unique_ptr<core::Transport> exchange_transport(
      const core::DeviceLease& held, std::unique_ptr<core::Transport> transport,
      std::optional<core::UsbDeviceDescription> device = std::nullopt);
  // With `held`, a lease of this state: the device the open player was opened from, if known.
  std::optional<core::UsbDeviceDescription> held_device(const core::DeviceLease& held) const;

  SongCache& song_cache() const { return *song_cache_; }
  // The holder of the device lock and everyone waiting for it.
  std::uint64_t lock_queue() const;

  // Drops the held transport (if any) and empties both cache slots, under the device lock.
  // A player that left the bus is let go the same way.
  void close_device();

  // Runs, with the device lock held, each time a player that left the bus has been let go and
  // the cache emptied; shared by every copy. Set it before any command runs.
  void on_player_gone(std::function<void()> callback);

 private:
  struct Slot;

  core::Transport* held_transport() const override;
  void unlock() override;
  // With the lock held: drops a transport whose player is gone, and the cache with it.
  void drop_if_gone();

  std::shared_ptr<Slot> slot_;
  std::shared_ptr<SongCache> song_cache_;
};

}  // namespace vexan::desktop
