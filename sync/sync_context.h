#pragma once

#include "core/device/device_lock.h"
#include "core/time.h"

namespace vexan::sync {

// What a run uses besides its rule: the command layer's device lock, so that a run's steps
// never talk to the player at the same time as a command or a WebDAV request, and whose song
// cache a run empties after changing a unit; the clock; the pauses between retries.
struct SyncContext {
  core::DeviceLock& device;
  const core::Clock& clock;
  core::Sleeper& sleeper;
};

}  // namespace vexan::sync
