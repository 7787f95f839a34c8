#pragma once

#include <cstdint>

#include "desktop/framework/device_state.h"
#include "sync/sync_device.h"

namespace vexan::desktop {

// The command layer's device lock and song cache as a sync run takes them, so that a run's
// steps and the commands never talk to the player at the same time.
class SyncDeviceAccess final : public sync::SyncDevice {
 public:
  explicit SyncDeviceAccess(DeviceState& state) : state_(state) {}

  sync::DeviceLease lock() override;
  void invalidate_song_cache(std::uint8_t mem_unit) override;

 private:
  DeviceState& state_;
};

}  // namespace vexan::desktop
