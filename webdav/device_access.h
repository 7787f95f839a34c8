#pragma once

#include <memory>

#include "core/device/transport.h"
#include "webdav/dav_response.h"

namespace vexan::webdav {

// The held device lock of the command layer. Dropping it releases the lock.
class DeviceLease {
 public:
  virtual ~DeviceLease() = default;
  // The open player, or nullptr when none is open.
  virtual core::Transport* transport() const = 0;
};

// The command layer's device lock as the server sees it, so that WebDAV requests and
// commands never talk to the player at the same time.
class DeviceAccess {
 public:
  virtual ~DeviceAccess() = default;
  // Waits, without a time limit, for the lock.
  virtual std::unique_ptr<DeviceLease> lock() = 0;
  // Takes the lock only when it is free; nullptr when someone else holds it.
  virtual std::unique_ptr<DeviceLease> try_lock() = 0;
};

// The device step of every handler that needs the player: waits for the lock and runs
// `work` on the open transport while holding it; 503 "设备未连接" when none is open.
template <class Work>
DavResponse with_device(DeviceAccess& device, Work&& work) {
  const std::unique_ptr<DeviceLease> lease = device.lock();
  if (lease == nullptr || lease->transport() == nullptr) {
    return text_answer(503, kNotConnectedText);
  }
  return work(*lease->transport());
}

}  // namespace vexan::webdav
