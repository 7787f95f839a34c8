#pragma once

#include <cstdint>

#include "core/device/device_lock.h"
#include "core/device/transport.h"
#include "core/device/unit_walk_cache.h"
#include "core/result.h"

namespace vexan::webdav {

// The player as a handler reads it while it holds the device lock: the open transport, and
// the units' walks that the lock keeps for everyone who takes it. Made from a bare transport
// (as tests and single operations do), every walk reads the player and nothing is kept.
class PlayerAccess {
 public:
  // Implicit on purpose: an operation that only reads may be handed the transport alone.
  PlayerAccess(core::Transport& transport, core::DeviceLock* device = nullptr)  // NOLINT
      : transport_(transport), device_(device) {}

  core::Transport& transport() const { return transport_; }
  // The unit's files in slot order: its fresh walk when the lock keeps one (a request that
  // waited behind a walk takes its result), else a walk made now, which is then kept.
  core::Result<core::UnitFiles> files(std::uint8_t mem_unit) const;
  // The unit was changed: its walk, and the command layer's song list with it, are out of date.
  void changed(std::uint8_t mem_unit) const;

 private:
  core::Transport& transport_;
  core::DeviceLock* device_;
};

}  // namespace vexan::webdav
