#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "core/core_error.h"
#include "core/device/transport.h"
#include "core/device/unit_walk_cache.h"

namespace vexan::core {

// The text of every device operation that finds no player open.
inline constexpr std::string_view kNotConnectedText = "设备未连接";
CoreError not_connected_error();

class DeviceLock;

// A hold of the device lock, with the open player (or none) behind it. Dropping the lease
// releases the lock; it can be handed on, never copied.
class DeviceLease {
 public:
  DeviceLease(DeviceLease&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
  DeviceLease& operator=(DeviceLease&&) = delete;
  DeviceLease(const DeviceLease&) = delete;
  DeviceLease& operator=(const DeviceLease&) = delete;
  ~DeviceLease();

  bool connected() const { return transport() != nullptr; }
  // The open player, or nullptr when none is open.
  Transport* transport() const;
  // Whether this is a hold of `lock`.
  bool holds(const DeviceLock& lock) const { return lock_ == &lock; }

 private:
  friend class DeviceLock;
  explicit DeviceLease(DeviceLock& lock) : lock_(&lock) {}
  DeviceLock* lock_;
};

// The one lock in front of the player: commands, WebDAV requests and sync runs take it around
// their device work, so that no two of them talk to the player at the same time.
class DeviceLock {
 public:
  virtual ~DeviceLock() = default;

  // Waits, without a time limit, for the lock.
  virtual DeviceLease lock() = 0;
  // Takes the lock only when nobody holds it (or waits for it); none otherwise.
  virtual std::optional<DeviceLease> try_lock() = 0;
  // A change on the player left what is cached of the unit's files out of date: empties it.
  // Takes only the cache's own lock, which comes after the device lock, so it may be called
  // with or without a lease.
  virtual void invalidate_song_cache(std::uint8_t mem_unit) = 0;
  // The units' last walks, shared by everyone who takes this lock; none when nothing is kept.
  // Read and filled with the lock held, so that a caller that waited behind a walk takes its
  // result; invalidate_song_cache empties it.
  virtual UnitWalkCache* walk_cache() { return nullptr; }

  // Takes the lock and runs `work` on the open player; "设备未连接" when none is open. The lock
  // is released on every way out of `work`.
  template <class Work>
  auto with_transport(Work&& work) -> decltype(work(std::declval<Transport&>())) {
    const DeviceLease lease = lock();
    if (!lease.connected()) return not_connected_error();
    return work(*lease.transport());
  }

  // As `with_transport`, for work that changes the given memory units: when it succeeds, what
  // is cached of those units is emptied before the lock is released, so that a listing queued
  // behind the change reads the player as the change left it.
  template <class Work>
  auto with_change(std::initializer_list<std::uint8_t> mem_units, Work&& work)
      -> decltype(work(std::declval<Transport&>())) {
    const DeviceLease lease = lock();
    if (!lease.connected()) return not_connected_error();
    auto result = work(*lease.transport());
    if (result.ok()) {
      for (const std::uint8_t unit : mem_units) invalidate_song_cache(unit);
    }
    return result;
  }
  template <class Work>
  auto with_change(std::uint8_t mem_unit, Work&& work)
      -> decltype(work(std::declval<Transport&>())) {
    return with_change({mem_unit}, std::forward<Work>(work));
  }

 protected:
  DeviceLock() = default;
  DeviceLock(const DeviceLock&) = default;
  DeviceLock& operator=(const DeviceLock&) = default;

  // The lease of the lock the implementation has just taken.
  DeviceLease lease() { return DeviceLease(*this); }

 private:
  friend class DeviceLease;

  // Only while the lock is held: the open player, or nullptr.
  virtual Transport* held_transport() const = 0;
  virtual void unlock() = 0;
};

inline DeviceLease::~DeviceLease() {
  if (lock_ != nullptr) lock_->unlock();
}

inline Transport* DeviceLease::transport() const {
  return lock_ != nullptr ? lock_->held_transport() : nullptr;
}

}  // namespace vexan::core
