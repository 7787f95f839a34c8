#include "desktop/commands/sync_device_access.h"

#include <memory>

namespace vexan::desktop {

sync::DeviceLease SyncDeviceAccess::lock() {
  auto guard = std::make_shared<DeviceSlot::Guard>(state_.device().lock());
  core::Transport* const transport = guard->transport();
  return sync::DeviceLease(std::move(guard), transport);
}

void SyncDeviceAccess::invalidate_song_cache(std::uint8_t mem_unit) {
  state_.invalidate_song_cache(mem_unit);
}

}  // namespace vexan::desktop
