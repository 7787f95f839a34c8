#pragma once

#include "core/device/device_lock.h"
#include "core/device/transport.h"
#include "webdav/dav_response.h"
#include "webdav/player_access.h"

namespace vexan::webdav {

// The device step of every handler that needs the player: waits for the device lock (the
// command layer's, so that WebDAV requests and commands never talk to the player at the same
// time) and runs `work` on the open transport while holding it; 503 "设备未连接" when none is
// open. `work` reads the player through a PlayerAccess, which shares the units' walks with
// everyone who takes the lock.
template <class Work>
DavResponse with_device(core::DeviceLock& device, Work&& work) {
  const core::DeviceLease lease = device.lock();
  if (!lease.connected()) return text_answer(503, core::kNotConnectedText);
  const PlayerAccess player(*lease.transport(), &device);
  return work(player);
}

}  // namespace vexan::webdav
