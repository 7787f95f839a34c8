#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/device/device_lock.h"
#include "core/device/transport.h"
#include "core/device/unit_walk_cache.h"
#include "core/device/usb_bus.h"
#include "core/time.h"
#include "desktop/framework/fair_lock.h"

namespace vexan::desktop {

// The one shared state through which commands reach the player: the open player (or none)
// behind the device lock, and beside it the units' last walks. One object for the whole run,
// shared by reference: the command layer, the WebDAV share and a sync run all take this lock.
//
// The lock is handed on first come, first served, so a job that takes it once per step lets
// a waiting command in between two steps. A player that left the bus (a removal notice, or a
// call that found no device) is let go when the lock is next taken or released: the command
// that met the failure answers its own error, everyone after it finds no player.
class DeviceState final : public core::DeviceLock,
                          public std::enable_shared_from_this<DeviceState> {
 public:
  explicit DeviceState(const core::MonotonicClock& clock = core::steady_clock());

  // Waits for the device lock, behind everyone who asked before.
  core::DeviceLease lock() override;
  // Takes the device lock only when nobody holds it or waits for it.
  std::optional<core::DeviceLease> try_lock() override;
  core::UnitWalkCache& walks() override { return walks_; }

  // With `held`, a lease of this state: stores `transport` (or none) as the open player and
  // hands back the one held before, for the caller to close while it still holds the lock.
  // `device` is the enumerated device the new transport was opened from, when known. The
  // units' walks are kept only for a transport of the player they were made of.
  std::unique_ptr<core::Transport> exchange_transport(
      const core::DeviceLease& held, std::unique_ptr<core::Transport> transport,
      std::optional<core::UsbDeviceDescription> device = std::nullopt);
  // With `held`, a lease of this state: the device the open player was opened from, if known.
  std::optional<core::UsbDeviceDescription> held_device(const core::DeviceLease& held) const;

  // Opening a player takes this first, so that two opens never claim a device at once.
  [[nodiscard]] std::unique_lock<std::mutex> hold_opening() { return std::unique_lock(opening_); }

  // The holder of the device lock and everyone waiting for it.
  std::uint64_t lock_queue() const;

  // Drops the held transport (if any) and empties both units' walks, under the device lock.
  // A player that left the bus is let go the same way.
  void close_device();

  // Runs, with the device lock held, each time a player that left the bus has been let go and
  // the walks emptied. Set it before any command runs.
  void on_player_gone(std::function<void()> callback);

 private:
  core::Transport* held_transport() const override;
  void unlock() override;
  // With the lock held: drops a transport whose player is gone, and the walks with it.
  void drop_if_gone();

  mutable FairLock lock_;
  std::mutex opening_;
  std::unique_ptr<core::Transport> transport_;
  std::optional<core::UsbDeviceDescription> device_;
  // The player the walks were made of.
  std::optional<core::UsbDeviceDescription> walked_device_;
  std::function<void()> on_player_gone_;
  core::UnitWalkCache walks_;
};

}  // namespace vexan::desktop
