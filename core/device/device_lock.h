#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/core_error.h"
#include "core/device/held_player.h"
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
// their device work, so that no two of them talk to the player at the same time. Beside it
// are the units' last walks, shared by everyone who takes it.
//
// Work reaches the player through one of two steps: `with_transport` reads it, `with_change`
// changes it. The work takes the open transport (`Transport&`) or the player with the walks
// (`const HeldPlayer&`), whichever it needs.
class DeviceLock {
 public:
  virtual ~DeviceLock() = default;

  // Waits, without a time limit, for the lock.
  virtual DeviceLease lock() = 0;
  // Takes the lock only when nobody holds it (or waits for it); none otherwise.
  virtual std::optional<DeviceLease> try_lock() = 0;
  // The units' last walks. Filled with the lock held, so that a caller that waited behind a
  // walk takes its result; read without it by whoever answers from a fresh walk.
  virtual UnitWalkCache& walks() = 0;

  // The unit was changed, or may have been: its walk goes and its generation rises. The change
  // step does this itself; takes only the walks' own lock, so it may be called with or without
  // a lease.
  void invalidate_song_cache(std::uint8_t mem_unit) { walks().invalidate(mem_unit); }

  // Takes the lock and runs `work` on the open player; "设备未连接" when none is open. The lock
  // is released on every way out of `work`.
  template <class Work>
  auto with_transport(Work&& work) {
    const DeviceLease lease = lock();
    using Answer = decltype(run(work, std::declval<Transport&>(), nullptr));
    if (!lease.connected()) return Answer(not_connected_error());
    return run(work, *lease.transport(), nullptr);
  }

  // As `with_transport`, for work that changes the given memory units (and those it names
  // through HeldPlayer::also_changes): however the work ends, success or failure, each unit's
  // generation rises before the lock is released, so that nothing made from a walk before the
  // change answers after it, and a listing queued behind the change reads the player as the
  // change left it. A failed change may have done part of its work.
  template <class Work>
  auto with_change(std::initializer_list<std::uint8_t> mem_units, Work&& work) {
    const DeviceLease lease = lock();
    using Answer = decltype(run(work, std::declval<Transport&>(), nullptr));
    if (!lease.connected()) return Answer(not_connected_error());
    ChangedUnits changed;
    for (const std::uint8_t unit : mem_units) changed.add(unit);
    const UnitsRaised raise_on_exit{*this, changed};
    return run(work, *lease.transport(), &changed);
  }
  template <class Work>
  auto with_change(std::uint8_t mem_unit, Work&& work) {
    return with_change({mem_unit}, std::forward<Work>(work));
  }

 protected:
  DeviceLock() = default;
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

  // The lease of the lock the implementation has just taken.
  DeviceLease lease() { return DeviceLease(*this); }

 private:
  friend class DeviceLease;

  // Raises the generation of every unit of `changed` when dropped.
  struct UnitsRaised {
    DeviceLock& lock;
    const ChangedUnits& changed;
    ~UnitsRaised() {
      for (const std::uint8_t unit : {std::uint8_t{0}, std::uint8_t{1}}) {
        if (changed.contains(unit)) lock.invalidate_song_cache(unit);
      }
    }
  };

  // Asked first: a transport converts to a HeldPlayer without the walks.
  template <class Work>
  auto run(Work& work, Transport& transport, ChangedUnits* changing) {
    if constexpr (std::is_invocable_v<Work&, const HeldPlayer&>) {
      const HeldPlayer player(transport, &walks(), changing);
      return work(player);
    } else {
      (void)changing;
      return work(transport);
    }
  }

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
