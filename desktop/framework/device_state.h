#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/device/transport.h"
#include "core/result.h"
#include "core/time.h"
#include "desktop/framework/fair_lock.h"
#include "desktop/framework/listing_freshness.h"
#include "desktop/framework/song_entry.h"
#include "desktop/framework/unit_walk_cache.h"

namespace vexan::desktop {

// The text of every device command that finds no player open.
inline constexpr const char* kNotConnected = "设备未连接";
core::CoreError not_connected_error();

// The open player (or none) behind the device lock. The WebDAV server gets a handle to this
// part only, so its requests serialise on the same lock as the commands.
//
// The lock is handed on first come, first served, so a job that takes it once per step lets
// a waiting command in between two steps. A player that left the bus (a removal notice, or a
// call that found no device) is let go when the lock is next taken or released: the command
// that met the failure answers its own error, everyone after it finds no player.
class DeviceSlot {
 public:
  // The held device lock. Dropping the guard releases it.
  class Guard {
   public:
    Guard(Guard&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard();

    bool connected() const { return slot_->transport_ != nullptr; }
    // The held transport, or nullptr when no player is open.
    core::Transport* transport() const { return slot_->transport_.get(); }
    // Stores `transport`, dropping (and so closing) the one held before.
    void replace(std::unique_ptr<core::Transport> transport);
    // Takes the held transport out, leaving none.
    std::unique_ptr<core::Transport> take();

   private:
    friend class DeviceSlot;
    explicit Guard(DeviceSlot& slot) : slot_(&slot) {}
    DeviceSlot* slot_;
  };

  // Waits for the device lock, behind everyone who asked before.
  Guard lock();
  // Takes the device lock only when nobody holds it or waits for it.
  std::optional<Guard> try_lock();

  // Takes the device lock and runs `work` on the held transport; "设备未连接" when none is
  // held. The lock is released on every way out of `work`.
  template <class Work>
  auto with_transport(Work&& work) -> decltype(work(std::declval<core::Transport&>())) {
    const Guard guard = lock();
    if (!guard.connected()) return not_connected_error();
    return work(*guard.transport());
  }

  // Runs (with the device lock held) after a transport whose player left was let go.
  void on_player_gone(std::function<void()> callback) { on_player_gone_ = std::move(callback); }

 private:
  // With the lock held: drops a transport whose player is gone.
  void drop_if_gone();

  FairLock lock_;
  std::unique_ptr<core::Transport> transport_;
  std::function<void()> on_player_gone_;
};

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

// The one shared state through which commands reach the player. Copies share the contents.
class DeviceState {
 public:
  explicit DeviceState(const core::MonotonicClock& clock = core::steady_clock());

  DeviceSlot& device() const { return *device_; }
  std::shared_ptr<DeviceSlot> device_handle() const { return device_; }
  SongCache& song_cache() const { return *song_cache_; }

  // Drops the held transport (if any) under the device lock, then empties both cache slots.
  // A player that left the bus is let go the same way.
  void close_device();
  void invalidate_song_cache(std::uint8_t mem_unit) { song_cache_->invalidate(mem_unit); }

 private:
  std::shared_ptr<DeviceSlot> device_;
  std::shared_ptr<SongCache> song_cache_;
};

}  // namespace vexan::desktop
