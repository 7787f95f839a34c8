#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "core/core_error.h"
#include "core/device/transport.h"
#include "core/time.h"

namespace vexan::sync {

// The text of a run that finds no player open.
inline constexpr const char* kNotConnected = "设备未连接";
inline core::CoreError not_connected_error() {
  return core::CoreError::other(kNotConnected);
}

// The held device lock of the command layer. Dropping the lease releases it.
class DeviceLease {
 public:
  // `hold` keeps the lock until the lease is dropped; `transport` is the open player or nullptr.
  DeviceLease(std::shared_ptr<void> hold, core::Transport* transport)
      : hold_(std::move(hold)), transport_(transport) {}

  bool connected() const { return transport_ != nullptr; }
  core::Transport* transport() const { return transport_; }

 private:
  std::shared_ptr<void> hold_;
  core::Transport* transport_;
};

// The player as a mirror run reaches it: the command layer's device lock, so that a run's
// steps never talk to the player at the same time as a command or a WebDAV request, and its
// song cache, which a run empties after changing a unit.
class SyncDevice {
 public:
  virtual ~SyncDevice() = default;
  // Waits, without a time limit, for the device lock.
  virtual DeviceLease lock() = 0;
  // Called only while the device lock is not held.
  virtual void invalidate_song_cache(std::uint8_t mem_unit) = 0;
};

// What a run uses besides its rule.
struct SyncContext {
  SyncDevice& device;
  const core::Clock& clock;
  core::Sleeper& sleeper;
};

}  // namespace vexan::sync
