#pragma once

#include "core/device/device_lock.h"
#include "core/device/transport.h"
#include "webdav/dav_response.h"

namespace vexan::webdav {

// The device step of every handler that needs the player: waits for the device lock (the
// command layer's, so that WebDAV requests and commands never talk to the player at the same
// time) and runs `work` on the open transport while holding it; 503 "设备未连接" when none is
// open.
template <class Work>
DavResponse with_device(core::DeviceLock& device, Work&& work) {
  const core::DeviceLease lease = device.lock();
  if (!lease.connected()) return text_answer(503, core::kNotConnectedText);
  return work(*lease.transport());
}

}  // namespace vexan::webdav
