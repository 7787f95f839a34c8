/*
 * Passes a sync run's lock and cache requests on to the shared device state.
 */
#include "desktop/commands/sync_device_access.h"

#include <memory>

namespace vexan::desktop {

sync::DeviceLease SyncDeviceAccess::lock() {
  auto lease = std::make_shared<core::DeviceLease>(state_.lock());
  // Read before the lease is moved: the moved-from pointer is empty, and argument evaluation order
  // is not fixed.
  core::Transport* const transport = lease->transport();
  return sync::DeviceLease(std::move(lease), transport);
}

void SyncDeviceAccess::invalidate_song_cache(std::uint8_t mem_unit) {
  state_.invalidate_song_cache(mem_unit);
}

}  // namespace vexan::desktop
