#pragma once

#include <memory>
#include <utility>

#include "desktop/framework/device_state.h"
#include "webdav/device_access.h"

namespace vexan::desktop {

// The command layer's device lock as the WebDAV server takes it, so that WebDAV requests and
// commands never talk to the player at the same time.
class WebDavDeviceAccess final : public webdav::DeviceAccess {
 public:
  explicit WebDavDeviceAccess(DeviceState state) : state_(std::move(state)) {}

  std::unique_ptr<webdav::DeviceLease> lock() override;
  std::unique_ptr<webdav::DeviceLease> try_lock() override;

 private:
  DeviceState state_;
};

}  // namespace vexan::desktop
